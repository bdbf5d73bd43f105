#include "platform/terminal.h"

namespace gifscrib {

// Windows has no terminal device: the console backend registers its own give-back with
// the control events (console_win32.cpp).
void giveTerminalBackFromSignal() {}

}  // namespace gifscrib
