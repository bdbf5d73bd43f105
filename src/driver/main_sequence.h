// The program's main sequence: one command line, one pass.
#pragma once
#include <string>
#include <vector>

#include "run.h"
#include "screen/console.h"

namespace gifscrib {

// The DOS arguments of a host argument vector (without the program name): the words are
// joined with single blanks into a command tail and split again at bytes 0x20 and below.
std::vector<std::string> dosArguments(const std::vector<std::string>& hostArgs);

// Runs the whole program on the console; returns the exit code. A run-time error report
// is written to the console before returning its number.
int runGifscrib(Console& console, const std::vector<std::string>& hostArgs);

// The steps after start-up, in their exact order; ends by throwing RunEnd.
[[noreturn]] void runMainSequence(Run& run);

}  // namespace gifscrib
