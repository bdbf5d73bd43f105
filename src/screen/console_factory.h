// Chooses the console for a run of the program: the terminal when the process has a
// controlling terminal, otherwise the memory console fed from standard input.
#pragma once
#include <memory>

#include "screen/console.h"

namespace gifscrib {

struct ProgramConsole {
  std::unique_ptr<Console> console;
  // Called once at the very end: the memory console writes its transcript to standard
  // error; the terminal console gives the terminal back.
  void (*atExit)(Console&) = nullptr;
};

ProgramConsole openProgramConsole();

}  // namespace gifscrib
