#include "platform/terminal.h"

#include <windows.h>

#include <string>

namespace gifscrib {

// Windows has no terminal device: the console backend registers its own give-back with
// the control events (console_win32.cpp).
void giveTerminalBackFromSignal() {}

namespace {

void writeUtf8(HANDLE console, std::string_view text) {
  if (text.empty()) return;
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// The character of the next key pressed that has one, as UTF-8; empty when the console
// gave no more input.
std::string readKeyCharacter(HANDLE input) {
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return {};
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const wchar_t c = record.Event.KeyEvent.uChar.UnicodeChar;
    if (c == 0) continue;  // a key without a character (Shift, an arrow)
    char bytes[8] = {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
    return std::string(bytes, static_cast<std::size_t>(n > 0 ? n : 0));
  }
}

}  // namespace

// The console window's own input and output, whatever standard input and output are.
std::string askTerminal(std::string_view question) {
  const HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  std::string key;
  DWORD found = 0;
  if (output != INVALID_HANDLE_VALUE && input != INVALID_HANDLE_VALUE &&
      GetConsoleMode(input, &found)) {
    writeUtf8(output, question);
    // One key, not a line: no line input, no echo; Ctrl-C stays a signal.
    SetConsoleMode(input, ENABLE_PROCESSED_INPUT);
    key = readKeyCharacter(input);
    SetConsoleMode(input, found);
    const bool printable = key.size() == 1 && key[0] > ' ' && key[0] < 0x7F;
    writeUtf8(output, printable ? key + "\r\n" : std::string("\r\n"));
  }
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  return key;
}

}  // namespace gifscrib
