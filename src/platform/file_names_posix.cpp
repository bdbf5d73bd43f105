/*
 * Supplies the POSIX separator and tests by stat whether a path leads to a regular file or
 * directory.
 */
#include "platform/file_names.h"

#include <sys/stat.h>

namespace gifscrib {

std::string_view hostSeparators() { return "/"; }

bool namesHostEntry(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

}  // namespace gifscrib
