#include "platform/terminal.h"

namespace gifscrib {

// Windows has no terminal device: the console backend registers its own give-back with
// the control events (console_win32.cpp).
void giveTerminalBackFromSignal() {}

// A run without the console backend does not ask in a console window: its keys come from
// standard input.
std::string askTerminal(std::string_view) { return {}; }

}  // namespace gifscrib
