/*
 * Both entry points share one loop, which shrinks the span until it is empty; a negative offset
 * selects the descriptor's own position.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace gifscrib {
namespace {

// at < 0: at the descriptor's position.
int writeLoop(int fd, std::int64_t at, std::span<const std::uint8_t> bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = at < 0 ? ::write(fd, bytes.data(), bytes.size())
                             : ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Without this exit, a call that accepts no bytes would be repeated forever.
    if (n == 0) return kNothingWritten;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    if (at >= 0) at += n;
  }
  return 0;
}

}  // namespace

int writeAll(NativeHandle handle, std::span<const std::uint8_t> bytes) noexcept {
  return writeLoop(static_cast<int>(handle), -1, bytes);
}

// offset must be 0 or more, since writeLoop reads a negative one as "no offset".
int writeAllAt(NativeHandle handle, std::int64_t offset,
               std::span<const std::uint8_t> bytes) noexcept {
  return writeLoop(static_cast<int>(handle), offset, bytes);
}

}  // namespace gifscrib
