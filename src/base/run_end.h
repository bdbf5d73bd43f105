// A run's end as a value, and the DOS run-time errors the host failures are mapped to.
// RunEnd is thrown only by the functions that end a run (this one, and those of
// run/run_end.h) and caught only at the top of the run, so destructors close files, undo
// unfinished changes and give the terminal back on every path. The header includes
// nothing else of ours, so every part, the platform layer included, can end a run.
#pragma once
#include <string>
#include <string_view>

namespace gifscrib {

struct RunEnd {
  int exitCode = 0;
  std::string report;  // run-time error report to show, empty for normal ends
};

// DOS run-time error numbers the host failures are mapped to.
enum RuntimeErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
  kHeapOverflow = 203,
  // An exception the program did not foresee: the run-time numbering's unhandled exception.
  kUnforeseenError = 217,
};

// Ends the run with "Runtime error N: <what> (<detail>)" and exit code N.
[[noreturn]] void runtimeError(int code, std::string_view what, std::string_view detail);

}  // namespace gifscrib
