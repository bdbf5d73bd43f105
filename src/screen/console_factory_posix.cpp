/*
 * Opens the terminal, or else a memory console, and tells either one whether the locale is UTF-8.
 */
#include "screen/console_factory.h"

#include <unistd.h>

#include "platform/terminal.h"
#include "screen/console_memory.h"
#include "screen/console_terminal.h"

namespace gifscrib {

std::unique_ptr<Console> openProgramConsole() {
  const bool unicode = environmentLocaleIsUtf8();
  if (std::unique_ptr<TerminalConsole> terminal = TerminalConsole::open()) {
    terminal->setShowsUnicode(unicode);
    return terminal;
  }
  auto memory = std::make_unique<MemoryConsole>();
  // Also decides whether fillFromFd joins the bytes of a UTF-8 character into one key.
  memory->setShowsUnicode(unicode);
  if (!isatty(0)) memory->readKeysFrom(0);
  return memory;
}

}  // namespace gifscrib
