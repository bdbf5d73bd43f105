// Writing every byte of a buffer to an open descriptor: a short write goes on from where
// it stopped and an interrupted one (EINTR) is tried again. Every write the program makes
// goes through it; it is async-signal-safe, so the signal handler's writes do too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace gifscrib {

// The result when a write call wrote nothing and reported no error.
inline constexpr int kNothingWritten = -1;

// Writes all the bytes at the descriptor's position. Returns 0 once every byte is
// written, otherwise the errno of the write that failed, or kNothingWritten.
int writeAll(int fd, std::span<const std::uint8_t> bytes) noexcept;
inline int writeAll(int fd, std::string_view text) noexcept {
  return writeAll(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
// The same at an explicit offset of a file, which the descriptor's position does not follow.
int writeAllAt(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace gifscrib
