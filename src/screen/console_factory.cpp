/*
 * Falls back to a memory console when no terminal opens.
 */
#include "screen/console_factory.h"

#include <unistd.h>

#include "screen/console_memory.h"
#include "screen/console_terminal.h"

namespace gifscrib {

std::unique_ptr<Console> openProgramConsole() {
  if (std::unique_ptr<TerminalConsole> terminal = TerminalConsole::open()) return terminal;
  auto memory = std::make_unique<MemoryConsole>();
  // Without a descriptor or queued keys, readKey gives Esc at once.
  if (!isatty(0)) memory->readKeysFrom(0);
  return memory;
}

}  // namespace gifscrib
