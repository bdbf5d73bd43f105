// A machine run from its words to its exit code: the options read, every input listed
// (by a pool of workers, the records written in input order), the progress line on a
// terminal's standard error. It never opens the terminal and never waits for a key.
#pragma once
#include <string>
#include <vector>

namespace gifscrib {

// The exit codes of a machine run.
inline constexpr int kAllListed = 0;      // every input listed ok or damaged
inline constexpr int kSomeNotListed = 1;  // some input no GIF, unreadable, or output failed
inline constexpr int kBadUsage = 2;

// Runs the machine interface on the words (without the program name); returns the exit
// code. Records go to standard output, diagnostics to standard error.
int runMachine(const std::vector<std::string>& words);

}  // namespace gifscrib
