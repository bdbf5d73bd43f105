/*
 * Copies a piece at a time with copy_file_range, and through a user-space buffer where the kernel
 * call does not apply. The pieces to copy come from nextDataStretch, which asks the file system
 * where data and holes lie. Its lseek calls move the descriptor's own position, which is harmless
 * here because both ways of copying pass explicit offsets. Mode and times are set separately, from
 * an fstat of the source.
 */
#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/run_end.h"
#include "platform/dos_errors.h"
#include "platform/fault_injection.h"
#include "platform/write_all.h"

namespace gifscrib {
namespace {

[[noreturn]] void failCopy(const File& to, int err) {
  runtimeError(dosErrorForWrite(err), "copy to " + to.hostPath(), std::strerror(err));
}

// The plain way, for file systems that cannot copy in the kernel.
std::int64_t copyThroughBuffer(File& from, File& to, std::int64_t offset, std::int64_t count) {
  // At most 1 MiB goes per call: asked for 3 MiB, this returns no more than 1048576, and the
  // caller must come again at the advanced offset.
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 20)));
  const std::size_t got = from.readAt(offset, buffer);
  const int err = writeAllAt(to.descriptor(), offset, std::span(buffer).first(got));
  if (err != 0) failCopy(to, err == kNothingWritten ? EIO : err);
  return static_cast<std::int64_t>(got);
}

}  // namespace

std::int64_t copyFilePiece(File& from, File& to, std::int64_t offset, std::int64_t count) {
  if (!from.isOpen() || !to.isOpen())
    runtimeError(kFileNotOpen, "copy to " + to.hostPath(), "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "write " + to.hostPath(), "injected fault");
  for (;;) {
    // Set afresh on each try, since the call advances both through the pointers.
    loff_t in = offset;
    loff_t out = offset;
    const ssize_t n = ::copy_file_range(from.descriptor(), &in, to.descriptor(), &out,
                                        static_cast<std::size_t>(count), 0);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // These say that this pair of files or this kernel cannot do it, not that the disk failed; the
    // call reported no bytes copied, so the buffer starts at the same offset.
    if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) {
      return copyThroughBuffer(from, to, offset, count);
    }
    failCopy(to, errno);
  }
}

std::optional<DataStretch> nextDataStretch(File& file, std::int64_t offset, std::int64_t size) {
  if (offset >= size) return std::nullopt;
  const int fd = static_cast<int>(file.descriptor());
  const off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
  if (data < 0) {
    if (errno == ENXIO) return std::nullopt;  // a hole up to the end
    return DataStretch{offset, size};
  }
  if (data >= size) return std::nullopt;
  const off_t hole = ::lseek(fd, data, SEEK_HOLE);
  // The end of the file counts as a hole, so a file without holes gives its length here. With size
  // 10000 and data only in 4096 to 8192, offset 0 gives {4096, 8192}, and offset 8192 then meets
  // ENXIO.
  return DataStretch{data, hole < 0 ? size : std::min<std::int64_t>(hole, size)};
}

void copyFilePermissions(const File& from, File& to) {
  struct stat st {};
  if (fstat(from.descriptor(), &st) != 0) {
    runtimeError(kDiskReadError, "status of " + from.hostPath(), std::strerror(errno));
  }
  // The umask can only be read by setting it; the program has one thread doing this.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // Execute bits are dropped too: 0755 under umask 022 gives 0644.
  if (fchmod(to.descriptor(), st.st_mode & 0666 & ~mask) != 0) {
    runtimeError(dosErrorForWrite(errno), "permissions of " + to.hostPath(), std::strerror(errno));
  }
}

void copyFileAttributes(const File& from, File& to) {
  struct stat st {};
  if (fstat(from.descriptor(), &st) != 0) {
    runtimeError(kDiskReadError, "status of " + from.hostPath(), std::strerror(errno));
  }
  if (fchmod(to.descriptor(), st.st_mode & 0777) != 0) {
    runtimeError(dosErrorForWrite(errno), "permissions of " + to.hostPath(), std::strerror(errno));
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(to.descriptor(), times) != 0) {
    runtimeError(dosErrorForWrite(errno), "times of " + to.hostPath(), std::strerror(errno));
  }
}

}  // namespace gifscrib
