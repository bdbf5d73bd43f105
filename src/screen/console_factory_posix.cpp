#include "screen/console_factory.h"

#include <unistd.h>

#include "platform/write_all.h"
#include "screen/console_memory.h"
#include "screen/console_terminal.h"

namespace gifscrib {
namespace {

void writeTranscript(Console& console) {
  writeAll(2, static_cast<MemoryConsole&>(console).transcript());  // nothing to do on failure
}

void giveTerminalBack(Console& console) { static_cast<TerminalConsole&>(console).giveBack(); }

}  // namespace

ProgramConsole openProgramConsole() {
  if (std::unique_ptr<TerminalConsole> terminal = TerminalConsole::open()) {
    return ProgramConsole{std::move(terminal), &giveTerminalBack};
  }
  auto memory = std::make_unique<MemoryConsole>();
  if (!isatty(0)) memory->readKeysFrom(0);
  return ProgramConsole{std::move(memory), &writeTranscript};
}

}  // namespace gifscrib
