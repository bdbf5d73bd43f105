#include "platform/file_undo.h"

#include <windows.h>

#include "platform/handle_win32.h"
#include "platform/text_win32.h"
#include "platform/write_all.h"

namespace gifscrib {

bool undoWrite(File& file, std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept {
  if (!file.isOpen()) return false;
  return writeAllAt(file.descriptor(), offset, bytes) == 0;
}

bool undoTruncate(File& file, std::int64_t length) noexcept {
  if (!file.isOpen()) return false;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(handleOf(file), &size) && size.QuadPart == length) return true;
  LARGE_INTEGER to{};
  to.QuadPart = length;
  return SetFilePointerEx(handleOf(file), to, nullptr, FILE_BEGIN) && SetEndOfFile(handleOf(file));
}

bool undoSync(File& file) noexcept {
  return file.isOpen() && FlushFileBuffers(handleOf(file)) != FALSE;
}

bool undoCreate(File& file) noexcept {
  // By name: files are opened sharing deletion, so an open file can be removed; it goes
  // once its owner closes it.
  try {
    return DeleteFileW(toWide(file.hostPath()).c_str()) != FALSE;
  } catch (...) {  // the name could not even be converted (out of memory)
    return false;
  }
}

}  // namespace gifscrib
