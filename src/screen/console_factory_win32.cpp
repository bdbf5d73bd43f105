#include "screen/console_factory.h"

#include <windows.h>

#include "platform/process.h"
#include "platform/terminal.h"
#include "screen/console_memory.h"
#include "screen/console_win32.h"

namespace gifscrib {

// The console window shows any character of comment text (it takes UTF-16), so UTF-8
// comments are shown as their characters there. Without a console (standard input or
// output redirected) the transcript goes to standard output and follows the environment's
// locale, as on POSIX.
std::unique_ptr<Console> openProgramConsole() {
  if (std::unique_ptr<WindowsConsole> windows = WindowsConsole::open()) {
    windows->setShowsUnicode(true);
    return windows;
  }
  auto memory = std::make_unique<MemoryConsole>();
  memory->setShowsUnicode(environmentLocaleIsUtf8());
  memory->streamTranscript(writeStandardOutputPiece);
  // Keys typed in the console window answer questions only, asked there.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
    memory->askOnTerminal();
  } else {
    memory->readKeysFrom(0);
  }
  return memory;
}

}  // namespace gifscrib
