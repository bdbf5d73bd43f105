// A run context set up by hand for testing one file operation: a memory console, the GIF
// file (and text file) opened as the argument readers would open them, and settings
// filled in by the test.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "run.h"
#include "screen/console_memory.h"

namespace gifscrib::test {

struct OpsRun {
  OpsRun();
  MemoryConsole console;
  Run run;

  // Opens the GIF file for reading and writing and sets gifName; fails the test when it
  // cannot be opened.
  void openGif(const std::string& dosName);
  void openText(const std::string& dosName);
  // The screen rows, the scrolled-off ones first, trailing blanks and empty rows dropped.
  std::vector<std::string> lines() const;
};

// The rows of a memory console, the scrolled-off ones first, trailing blanks and empty
// rows dropped.
std::vector<std::string> screenLines(const MemoryConsole& console);

// A memory console whose keys are typed only when the program waits for one: no search
// sees them waiting, so none aborts.
class KeysAtPrompts : public MemoryConsole {
 public:
  bool keyWaiting() override { return false; }
};

// Runs the whole program on the console, with the host arguments; the exit code.
int runWholeProgram(MemoryConsole& console, const std::vector<std::string>& args);

// Calls the operation; the exit code of the run end it threw, or -1 when it returned.
int endCodeOf(const std::function<void()>& operation);

}  // namespace gifscrib::test
