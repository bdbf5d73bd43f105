#include "screen/console_factory.h"

#include <unistd.h>

#include "screen/console_memory.h"
#include "screen/console_terminal.h"

namespace gifscrib {
namespace {

void writeTranscript(Console& console) {
  const std::string text = static_cast<MemoryConsole&>(console).transcript();
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(2, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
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
