#include "platform/file_undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace gifscrib {

bool undoWrite(File& file, std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept {
  if (!file.isOpen()) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(file.descriptor(), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool undoTruncate(File& file, std::int64_t length) noexcept {
  if (!file.isOpen()) return false;
  struct stat st {};
  if (fstat(file.descriptor(), &st) == 0 && st.st_size == length) return true;
  int rc;
  do {
    rc = ::ftruncate(file.descriptor(), static_cast<off_t>(length));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace gifscrib
