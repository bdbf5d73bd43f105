// How a run ends and the message placement every part shares.
#pragma once
#include <string_view>

#include "run.h"

namespace gifscrib {

// Closes the GIF file and the text file if they are open and ends the run, exit code 0.
[[noreturn]] void finish(Run& run);
// An empty line, the message line (and a second one, when given), then finish.
[[noreturn]] void reportProblem(Run& run, std::string_view line, std::string_view second = {});
// Ends the run at once with exit code 0; open files are closed as the process ends.
[[noreturn]] void endRun(Run& run);
// Moves the cursor up one row, same column, and clears that row from there to its end,
// so the next line takes the place of a search's progress line.
void clearPreviousRow(Run& run);

}  // namespace gifscrib
