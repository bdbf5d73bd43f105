#include "platform/write_all.h"

#include <windows.h>

#include <algorithm>

#include "platform/handle_win32.h"

namespace gifscrib {
namespace {

// WriteFile takes at most a DWORD. A stream (a console or a pipe) is given at most 1 MiB
// at a time, a file at most 1 GiB.
constexpr std::size_t kLargestStreamPiece = std::size_t{1} << 20;
constexpr std::size_t kLargestFilePiece = std::size_t{1} << 30;

// at < 0: at the handle's position.
int writeLoop(HANDLE h, std::int64_t at, std::span<const std::uint8_t> bytes) noexcept {
  const std::size_t largest = at < 0 ? kLargestStreamPiece : kLargestFilePiece;
  while (!bytes.empty()) {
    const DWORD want = static_cast<DWORD>(std::min(bytes.size(), largest));
    OVERLAPPED where = overlappedAt(at < 0 ? 0 : at);
    DWORD put = 0;
    if (!WriteFile(h, bytes.data(), want, &put, at < 0 ? nullptr : &where)) {
      return static_cast<int>(GetLastError());
    }
    if (put == 0) return kNothingWritten;
    bytes = bytes.subspan(put);
    if (at >= 0) at += put;
  }
  return 0;
}

}  // namespace

int writeAll(NativeHandle handle, std::span<const std::uint8_t> bytes) noexcept {
  return writeLoop(handleOf(handle), -1, bytes);
}

int writeAllAt(NativeHandle handle, std::int64_t offset,
               std::span<const std::uint8_t> bytes) noexcept {
  return writeLoop(handleOf(handle), offset, bytes);
}

}  // namespace gifscrib
