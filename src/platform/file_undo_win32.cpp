#include "platform/file_undo.h"

#include <windows.h>

#include "platform/text_win32.h"

namespace gifscrib {
namespace {

HANDLE handleOf(const File& file) { return reinterpret_cast<HANDLE>(file.descriptor()); }

}  // namespace

bool undoWrite(File& file, std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept {
  if (!file.isOpen()) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = bytes.size() - done;
    DWORD put = 0;
    if (!WriteFile(handleOf(file), bytes.data() + done,
                   static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30)), &put, &where) ||
        put == 0) {
      return false;
    }
    done += put;
  }
  return true;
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
