// Chooses the console for a run of the program: the terminal when standard output is one
// (and TERM does not say it is dumb), otherwise the memory console, whose transcript goes
// to standard output as the run goes.
#pragma once
#include <memory>
#include <string_view>

#include "screen/console.h"

namespace gifscrib {

// Whether a run whose standard output is (or is not) a terminal, under the TERM given
// (null: unset), draws on the terminal.
inline bool wantsTerminalConsole(bool outputIsTerminal, const char* term) {
  return outputIsTerminal && (term == nullptr || std::string_view(term) != "dumb");
}

std::unique_ptr<Console> openProgramConsole();

}  // namespace gifscrib
