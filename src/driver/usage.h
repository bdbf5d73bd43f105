// The usage screen: the program's only help, a box of 79-character rows with the
// program's own name in its syntax row.
#pragma once
#include <string>
#include <string_view>

#include "run/run.h"

namespace gifscrib {

// The program's own name from the path of its file: the file part (after the last "/" or
// "\"), its extension dropped when it has one (a leading dot is not one), at most 8
// characters, A-Z made lower case.
std::string deriveProgramName(std::string_view path);

// Writes the usage box at the cursor in the current attribute, with run.programName in
// its syntax row, leaving the cursor after the bottom border; ends the run, exit code 0.
[[noreturn]] void showUsage(Run& run);

}  // namespace gifscrib
