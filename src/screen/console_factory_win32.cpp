#include "screen/console_factory.h"

#include <io.h>
#include <windows.h>

#include "screen/console_memory.h"
#include "screen/console_win32.h"

namespace gifscrib {
namespace {

// The transcript is UTF-8; a console shows it through its UTF-16 form.
void writeTranscript(Console& console) {
  const std::string text = static_cast<MemoryConsole&>(console).transcript();
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(err, &mode)) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    std::size_t done = 0;
    while (done < wide.size()) {
      DWORD written = 0;
      if (!WriteConsoleW(err, wide.data() + done, static_cast<DWORD>(wide.size() - done), &written,
                         nullptr) ||
          written == 0) {
        break;
      }
      done += written;
    }
    return;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!WriteFile(err, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                   nullptr) ||
        written == 0) {
      break;
    }
    done += written;
  }
}

void giveConsoleBack(Console& console) { static_cast<WindowsConsole&>(console).giveBack(); }

}  // namespace

ProgramConsole openProgramConsole() {
  if (std::unique_ptr<WindowsConsole> windows = WindowsConsole::open()) {
    return ProgramConsole{std::move(windows), &giveConsoleBack};
  }
  auto memory = std::make_unique<MemoryConsole>();
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) memory->readKeysFrom(0);
  return ProgramConsole{std::move(memory), &writeTranscript};
}

}  // namespace gifscrib
