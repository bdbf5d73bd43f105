// Every way a run ends. RunEnd is thrown only by the functions below and caught only at
// the top of the run, so destructors close files, undo unfinished changes and give the
// terminal back on every path. The header includes nothing else of ours, so every part,
// the platform layer included, can end a run.
#pragma once
#include <string>
#include <string_view>

namespace gifscrib {

struct Run;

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

// The exit code of a run that ends with a PROBLEM line, so that a shell can tell it from a
// success.
inline constexpr int kProblemExitCode = 1;

// Closes the GIF file and the text file if they are open and ends the run, exit code 0.
[[noreturn]] void finish(Run& run);
// The same after a PROBLEM line: exit code kProblemExitCode.
[[noreturn]] void finishAfterProblem(Run& run);
// An empty line, the message line (and a second one, when given), then finishAfterProblem.
[[noreturn]] void reportProblem(Run& run, std::string_view line, std::string_view second = {});
// Ends the run at once with exit code 0; open files are closed as the process ends.
[[noreturn]] void endRun(Run& run);
// The same after a PROBLEM line: exit code kProblemExitCode.
[[noreturn]] void endRunAfterProblem(Run& run);
// Moves the cursor up one row, same column, and clears that row from there to its end,
// so the next line takes the place of a search's progress line.
void clearPreviousRow(Run& run);

// The problem for a requested comment number above K, the number of comments found:
// over the search's progress line when the failing request is the first that was
// requested, after an empty line otherwise. Ends the run.
[[noreturn]] void reportNumberTooHigh(Run& run, int commentsFound);

}  // namespace gifscrib
