/*
 * Uses the terminal console if it opens, otherwise a memory console given its transcript sink and
 * key source before it is returned.
 */
#include "screen/console_factory.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/process.h"
#include "platform/terminal.h"
#include "screen/console_memory.h"
#include "screen/console_terminal.h"

namespace gifscrib {

std::unique_ptr<Console> openProgramConsole() {
  const bool unicode = environmentLocaleIsUtf8();
  if (wantsTerminalConsole(isatty(STDOUT_FILENO) == 1, std::getenv("TERM"))) {
    // A null result falls through to the memory console.
    if (std::unique_ptr<TerminalConsole> terminal = TerminalConsole::open()) {
      terminal->setShowsUnicode(unicode);
      terminal->setNamesAreUtf8(unicode);
      return terminal;
    }
  }
  auto memory = std::make_unique<MemoryConsole>();
  memory->setShowsUnicode(unicode);
  memory->setNamesAreUtf8(unicode);
  memory->streamTranscript(writeStandardOutputPiece);
  // Keys typed at a terminal answer questions only, asked there (as rm -i asks).
  if (isatty(STDIN_FILENO) == 1) {
    // Output can still be a terminal here, as with TERM=dumb; rows a question has shown there are
    // then left out of the transcript.
    memory->askOnTerminal(isatty(STDOUT_FILENO) == 1 ? TranscriptPlace::theTerminal
                                                     : TranscriptPlace::elsewhere);
  } else {
    memory->readKeysFrom(STDIN_FILENO);
  }
  return memory;
}

}  // namespace gifscrib
