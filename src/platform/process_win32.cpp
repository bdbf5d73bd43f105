#include "platform/process.h"

#include <windows.h>

#include "platform/text_win32.h"

namespace gifscrib {

// The program sees its command line as DOS did: the raw tail after the program's name,
// quotes and all, split at blanks and control characters. (The C runtime's argv would take
// the quotes of a "text" away, and it is in the ANSI code page.)
std::vector<std::string> programArguments(int, char**) {
  const std::string line = fromWide(GetCommandLineW());
  std::size_t at = 0;
  // The program's name: up to the closing quote when it begins with one, else to a blank.
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    at = close == std::string::npos ? line.size() : close + 1;
  }
  while (at < line.size() && static_cast<unsigned char>(line[at]) > ' ') ++at;
  std::vector<std::string> args;
  while (at < line.size()) {
    while (at < line.size() && static_cast<unsigned char>(line[at]) <= ' ') ++at;
    const std::size_t start = at;
    while (at < line.size() && static_cast<unsigned char>(line[at]) > ' ') ++at;
    if (at > start) args.push_back(line.substr(start, at - start));
  }
  return args;
}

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

}  // namespace gifscrib
