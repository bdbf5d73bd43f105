#include "platform/file_names.h"

#include <windows.h>

#include "platform/text_win32.h"

namespace gifscrib {

std::string_view hostSeparators() { return "\\/"; }

bool namesHostEntry(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  // GetFileAttributesW follows the last link as stat does; a device name is no entry.
  const std::wstring wide = toWide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const HANDLE h =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  return type == FILE_TYPE_DISK;
}

}  // namespace gifscrib
