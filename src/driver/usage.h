// The usage screen.
#pragma once
#include <string>
#include <string_view>

#include "run.h"

namespace gifscrib {

// The program's own name from its path: file part, extension dropped when it has one,
// at most 8 characters, lower case.
std::string deriveProgramName(std::string_view path);
// Writes the usage box and ends the run with exit code 0.
[[noreturn]] void showUsage(Run& run);

}  // namespace gifscrib
