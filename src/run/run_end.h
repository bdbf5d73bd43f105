// The ends of a run that need the run context: each throws RunEnd (base/run_end.h), so
// destructors close files, undo unfinished changes and give the terminal back on every
// path.
#pragma once
#include <string_view>

#include "base/run_end.h"

namespace gifscrib {

struct Run;

// The exit code of a run that ends with a PROBLEM line, so that a shell can tell it from a
// success.
inline constexpr int kProblemExitCode = 1;

// Closes the GIF file and the text file if they are open and ends the run, exit code 0.
[[noreturn]] void finish(Run& run);
// The same after a PROBLEM line: exit code kProblemExitCode.
[[noreturn]] void finishAfterProblem(Run& run);
// An empty line, the message line (and a second one, when given), then finishAfterProblem.
[[noreturn]] void reportProblem(Run& run, std::string_view line, std::string_view second = {});
// Ends the run at once with exit code 0. Files still open are closed by their owners as
// the run unwinds, where a failed close is not reported.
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
