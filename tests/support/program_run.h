// Runs the whole program in-process on a memory console with scripted keys, and what a
// user would see afterwards: the exit code and the screen as text.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "screen/console_memory.h"

namespace gifscrib::test {

struct ProgramRun {
  int exitCode = -1;
  std::unique_ptr<MemoryConsole> console;
  // Every row, the scrolled-off ones first, as raw code page 437 bytes with trailing
  // blanks dropped; trailing empty rows dropped.
  std::vector<std::string> lines() const;
  std::string text() const;  // lines() joined with "\n", each line ended
};

// The rows of a memory console as ProgramRun::lines() gives them.
std::vector<std::string> consoleLines(const MemoryConsole& console);

// When the scripted keys reach the program. `waiting`: they are waiting from the start,
// so a search sees them and asks whether to abort. `atPrompts`: each is typed only when
// the program waits for a key, so no search aborts.
enum class KeyTiming { waiting, atPrompts };

// Runs with the given host arguments (as a shell would pass them). keys are queued
// before the run; an extended key is 0 followed by its scan code.
ProgramRun runProgram(const std::vector<std::string>& args, const std::vector<int>& keys = {},
                      KeyTiming timing = KeyTiming::waiting);
// Runs with the arguments on a console the test has made (and queued keys in).
ProgramRun runProgramOn(std::unique_ptr<MemoryConsole> console,
                        const std::vector<std::string>& args);

}  // namespace gifscrib::test
