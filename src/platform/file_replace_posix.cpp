/*
 * Provides the steps for putting a finished new file in an old one's place. Identity and link
 * count come from stat data, and contents move by copy_file_range or, failing that, a buffer.
 * Owner and mode are then carried over on the open descriptor, and the rename works on paths.
 * Failures end the run through runtimeError, except that syncFiles catches this and returns it as
 * text, and the queries fall back to a plain answer.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/run_end.h"
#include "platform/dos_errors.h"
#include "platform/fault_injection.h"
#include "platform/write_all.h"

namespace gifscrib {
namespace {

// realpath allocates its result with malloc when given no buffer, so it must go back through free,
// not delete.
struct FreeMemory {
  void operator()(char* p) const { std::free(p); }
};

[[noreturn]] void failWrite(const std::string& what, int err) {
  runtimeError(dosErrorForWrite(err), what, std::strerror(err));
}

std::int64_t copyThroughBuffer(File& from, std::int64_t fromOffset, File& to, std::int64_t toOffset,
                               std::int64_t count) {
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::min<std::int64_t>(count, std::int64_t{1} << 20)));
  // May be short of count, by the 1 MiB buffer or at the end of from; only the bytes read are
  // written and reported.
  const std::size_t got = from.readAt(fromOffset, buffer);
  const int err = writeAllAt(to.descriptor(), toOffset, std::span(buffer).first(got));
  if (err != 0) failWrite("write " + to.hostPath(), err == kNothingWritten ? EIO : err);
  return static_cast<std::int64_t>(got);
}

}  // namespace

bool canReplaceOpenFile() { return true; }

std::string finalPathOf(const std::string& hostPath) {
  const std::unique_ptr<char, FreeMemory> resolved(::realpath(hostPath.c_str(), nullptr));
  return resolved ? std::string(resolved.get()) : hostPath;
}

int linkCountOf(const File& file) {
  struct stat st {};
  if (::fstat(static_cast<int>(file.descriptor()), &st) != 0) return 1;
  // Clamped before the cast, so that a huge count cannot turn negative.
  return static_cast<int>(std::min<nlink_t>(st.st_nlink, INT_MAX));
}

bool namesOpenFile(const std::string& hostPath, const File& file) {
  struct stat named {};
  struct stat open {};
  if (::stat(hostPath.c_str(), &named) != 0) return false;
  if (::fstat(static_cast<int>(file.descriptor()), &open) != 0) return false;
  // Inode numbers are unique only within one device, so both must match. While the file is open
  // its inode cannot be given to another file, so a match means the same file.
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void copyOwnerAndMode(const File& from, File& to) {
  struct stat st {};
  if (::fstat(static_cast<int>(from.descriptor()), &st) != 0) {
    runtimeError(kDiskReadError, "status of " + from.hostPath(), std::strerror(errno));
  }
  const int fd = static_cast<int>(to.descriptor());
  // Owner and group together where permitted (root), else the group alone (a group the
  // user is in); otherwise the new file keeps the user's own.
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    // An owner of -1 leaves the owner as it is. For a user who belongs to the source's group but
    // may not give files away, the first call fails with EPERM and this one sets the group alone.
    if (errno != EPERM || ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
      // errno is that of whichever call failed last; these three values mean the host does not
      // permit the change, and the run goes on.
      if (errno != EPERM && errno != EINVAL && errno != EROFS) {
        failWrite("owner of " + to.hostPath(), errno);
      }
    }
  }
  // After the owner: a change of owner clears the set-user and set-group bits.
  if (::fchmod(fd, st.st_mode & 07777) != 0) failWrite("permissions of " + to.hostPath(), errno);
}

std::int64_t copyRange(File& from, std::int64_t fromOffset, File& to, std::int64_t toOffset,
                       std::int64_t count) {
  if (!from.isOpen() || !to.isOpen())
    runtimeError(kFileNotOpen, "copy to " + to.hostPath(), "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "write " + to.hostPath(), "injected fault");
  for (;;) {
    // The call advances these, so a retry after EINTR needs them reset; the two files' own
    // positions stay untouched.
    loff_t in = fromOffset;
    loff_t out = toOffset;
    const ssize_t n = ::copy_file_range(static_cast<int>(from.descriptor()), &in,
                                        static_cast<int>(to.descriptor()), &out,
                                        static_cast<std::size_t>(count), 0);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) {
      return copyThroughBuffer(from, fromOffset, to, toOffset, count);
    }
    failWrite("copy to " + to.hostPath(), errno);
  }
}

void renameOver(const std::string& fromPath, const std::string& toPath) {
  if (fileFaultDue()) runtimeError(kDiskWriteError, "rename " + fromPath, "injected fault");
  if (::rename(fromPath.c_str(), toPath.c_str()) != 0) {
    const int err = errno;
    // A refusal here concerns the directory entries rather than writing data, so it is reported as
    // access denied.
    runtimeError(err == EACCES || err == EPERM ? kAccessDenied : dosErrorForWrite(err),
                 "rename " + fromPath + " to " + toPath, std::strerror(err));
  }
}

bool syncFiles(const std::vector<File*>& files, std::string& failure) {
  // Each file's data handed to the disk at once, without waiting; the syncs then wait for
  // writes already under way, and the journal commits of many files come together.
  for (File* f : files) {
#ifdef SYNC_FILE_RANGE_WRITE
    (void)::sync_file_range(f->descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)f;
#endif
  }
  // The early start above is only a hint whose result is ignored; durability rests on these syncs.
  // The first failure stops the loop, leaving later files without a sync of their own.
  try {
    for (File* f : files) f->sync();
  } catch (const RunEnd& end) {
    failure = end.report;
    return false;
  }
  return true;
}

}  // namespace gifscrib
