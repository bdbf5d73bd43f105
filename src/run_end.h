// The ways a run ends. RunEnd is thrown only by finish, reportProblem, endRun and
// runtimeError and caught only at the top of the run, so destructors close files, undo
// unfinished changes and give the terminal back on every path.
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
};

// Ends the run with "Runtime error N: <what> (<detail>)" and exit code N.
[[noreturn]] void runtimeError(int code, std::string_view what, std::string_view detail);

// Maps a host error (errno on POSIX, GetLastError() on Windows) to the DOS run-time
// number for a failed open, read or write.
int dosErrorForOpen(int hostErrno);
int dosErrorForRead(int hostErrno);
int dosErrorForWrite(int hostErrno);

}  // namespace gifscrib
