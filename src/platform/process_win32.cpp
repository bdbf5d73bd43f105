#include "platform/process.h"

#include <windows.h>

#include <algorithm>

#include "platform/command_tail.h"
#include "platform/file_names.h"
#include "platform/handle_win32.h"
#include "platform/text_win32.h"
#include "platform/write_all.h"

namespace gifscrib {

// The program sees its command line as DOS did: the raw tail after the program's name,
// quotes and all, split at blanks and control characters, but for a quoted name with
// blanks that names an existing file or directory, which is one word as host paths are.
// (The C runtime's argv would take the quotes of a "text" away, and it is in the ANSI code
// page.)
std::vector<std::string> programArguments(int, char**) {
  const std::string line = fromWide(GetCommandLineW());
  std::size_t at = 0;
  // The program's name: up to the closing quote when it begins with one, else to a blank.
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    at = close == std::string::npos ? line.size() : close + 1;
  }
  while (at < line.size() && static_cast<unsigned char>(line[at]) > ' ') ++at;
  return splitCommandTail(std::string_view(line).substr(at), namesHostEntry);
}

std::string_view hostSystemName() { return "Win64"; }

std::string programPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return "gifscrib.exe";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return fromWide(path);
}

namespace {

// Writes all of the bytes to a standard handle; 0, or the Win32 error that stopped it.
DWORD writeAllTo(DWORD which, std::string_view text) {
  const HANDLE h = GetStdHandle(which);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return ERROR_INVALID_HANDLE;
  const int err = writeAll(nativeOf(h), text);
  return err == kNothingWritten ? ERROR_WRITE_FAULT : static_cast<DWORD>(err);
}

}  // namespace

bool writeStandardOutput(std::string_view text, std::string& failure) {
  const DWORD err = writeAllTo(STD_OUTPUT_HANDLE, text);
  if (err != 0) failure = errorText(err);
  if (err == 0) FlushFileBuffers(GetStdHandle(STD_OUTPUT_HANDLE));  // a pipe or a file
  return err == 0;
}

namespace {

// A console window takes the text as UTF-16: the text is UTF-8, which the window's code
// page would show wrongly. 0, or the Win32 error that stopped it.
DWORD writeConsoleText(HANDLE h, std::string_view text) {
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 1 << 14));
    if (!WriteConsoleW(h, wide.data() + done, piece, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return 0;
}

bool isConsole(HANDLE h) {
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != 0;
}

}  // namespace

void writeStandardError(std::string_view text) {
  const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  if (isConsole(h)) {
    writeConsoleText(h, text);
  } else {
    writeAllTo(STD_ERROR_HANDLE, text);
  }
}

StreamWrite writeStandardOutputPiece(std::string_view text, std::string& failure) {
  const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  const DWORD err = isConsole(h) ? writeConsoleText(h, text) : writeAllTo(STD_OUTPUT_HANDLE, text);
  if (err == 0) return StreamWrite::written;
  if (err == ERROR_NO_DATA || err == ERROR_BROKEN_PIPE) return StreamWrite::closed;
  failure = errorText(err);
  return StreamWrite::failed;
}

}  // namespace gifscrib
