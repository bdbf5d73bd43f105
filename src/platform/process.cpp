/*
 * Finds the running program's path through /proc and writes text to the standard streams through
 * one shared retry loop.
 */
#include "platform/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gifscrib {
namespace {

// Writes everything, retrying after signals; the errno of a failure, or 0.
int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A zero count sets no errno, so EIO ends the loop instead of spinning.
    if (n == 0) return EIO;
    // With 4 of 10 bytes written, the last 6 go to the next turn.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

std::string programPath() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "gifscrib";
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

bool writeStandardOutput(std::string_view text, std::string& failure) {
  const int err = writeAll(STDOUT_FILENO, text);
  if (err != 0) failure = std::strerror(err);
  return err == 0;
}

void writeStandardError(std::string_view text) { writeAll(STDERR_FILENO, text); }

}  // namespace gifscrib
