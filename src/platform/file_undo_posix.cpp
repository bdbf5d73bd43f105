/*
 * Restores contents, length and existence of files through direct system calls, reporting failure
 * as false instead of through runtimeError.
 */
#include "platform/file_undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/write_all.h"

namespace gifscrib {

bool undoWrite(File& file, std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept {
  if (!file.isOpen()) return false;
  return writeAllAt(file.descriptor(), offset, bytes) == 0;
}

bool undoTruncate(File& file, std::int64_t length) noexcept {
  if (!file.isOpen()) return false;
  struct stat st {};
  // If fstat fails, the cut is still tried.
  if (fstat(file.descriptor(), &st) == 0 && st.st_size == length) return true;
  int rc;
  do {
    rc = ::ftruncate(file.descriptor(), static_cast<off_t>(length));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool undoSync(File& file) noexcept {
  if (!file.isOpen()) return false;
  int rc;
  do {
    rc = ::fsync(file.descriptor());
  } while (rc != 0 && errno == EINTR);
  // EINVAL and EROFS mean the descriptor does not support syncing, which counts as success.
  return rc == 0 || errno == EINVAL || errno == EROFS;
}

// Needs no open descriptor, only the stored path.
bool undoCreate(File& file) noexcept {
  // By name: an open file can be unlinked, and its descriptor is closed by its owner.
  return ::unlink(file.hostPath().c_str()) == 0;
}

}  // namespace gifscrib
