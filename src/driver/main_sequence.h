// The program's main sequence: one command line, one pass.
#pragma once
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "run/run.h"
#include "screen/console.h"

namespace gifscrib {

// Runs the whole program on the console; returns the exit code. A run-time error report
// is written to the console before returning its number. Every exception ends the run
// this way after unwinding through the run's owners (so every unfinished change is
// undone): out of memory as run-time error 203, any other as 217.
int runGifscrib(Console& console, const CommandLine& line);
// The same for the host's words (without the program name), host paths recognised on
// the host.
int runGifscrib(Console& console, const std::vector<std::string>& hostArgs);

// The command-line steps: the usage and credit shortcuts (which end the run; "--help"
// and "-h" show the usage screen as "/?" does), the scan
// switch, the quoted text, the GIF file, the text file and the switches with their
// conflict rules. Returns once the command line is accepted, or right after the scan
// switch was taken (scanAll set); every problem ends the run.
void readCommandLine(Run& run);

// The steps after start-up, in their exact order; ends by throwing RunEnd.
[[noreturn]] void runMainSequence(Run& run);

}  // namespace gifscrib
