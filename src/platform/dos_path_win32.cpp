#include "platform/dos_path.h"

#include <windows.h>

#include "platform/text_win32.h"

namespace gifscrib {

// Windows names are DOS names: drive letters with a current directory each, "\" between
// directories, case ignored, and the dots that end a name dropped ("NOTES." is NOTES), all
// done by the host itself. The name is handed over as written, so a relative name stays
// relative to the current directory of its drive.
std::optional<std::string> hostPathFor(std::string_view dosName) {
  if (dosName.empty()) return std::nullopt;
  if (dosName.find('/') != std::string_view::npos || dosName.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  if (dosName.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  return std::string(dosName);
}

std::optional<std::string> findEntryIgnoringCase(const std::string& hostDir,
                                                 std::string_view name) {
  if (name.empty() || name.find_first_of("*?/\\") != std::string_view::npos) return std::nullopt;
  std::string pattern = hostDir.empty() ? std::string() : hostDir;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != ':') pattern += '\\';
  pattern += name;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(toWide(pattern).c_str(), FindExInfoStandard, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  bool lossy = false;
  std::string entry = fromWide(found.cFileName, &lossy);
  if (lossy && found.cAlternateFileName[0] != L'\0') entry = fromWide(found.cAlternateFileName);
  return entry;
}

}  // namespace gifscrib
