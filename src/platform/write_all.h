// Writing every byte of a buffer to an open file or stream: a short write goes on from
// where it stopped (and on POSIX an interrupted one, EINTR, is tried again). Every write
// the program makes goes through it; it is async-signal-safe on POSIX, so the signal
// handler's writes do too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/file.h"

namespace gifscrib {

// The result when a write call wrote nothing and reported no error.
inline constexpr int kNothingWritten = -1;

// Writes all the bytes at the handle's position (a stream: a terminal, a pipe, standard
// output). Returns 0 once every byte is written, otherwise the host's error of the write
// that failed (errno, GetLastError()), or kNothingWritten.
int writeAll(NativeHandle handle, std::span<const std::uint8_t> bytes) noexcept;
inline int writeAll(NativeHandle handle, std::string_view text) noexcept {
  return writeAll(handle,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
// The same at an explicit offset of a file, which the handle's position does not follow.
int writeAllAt(NativeHandle handle, std::int64_t offset,
               std::span<const std::uint8_t> bytes) noexcept;

}  // namespace gifscrib
