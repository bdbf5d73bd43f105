// Chooses the console for a run of the program: the terminal when the process has a
// controlling terminal, otherwise the memory console fed from standard input.
#pragma once
#include <memory>

#include "screen/console.h"

namespace gifscrib {

std::unique_ptr<Console> openProgramConsole();

}  // namespace gifscrib
