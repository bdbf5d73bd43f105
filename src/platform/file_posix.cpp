#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/run_end.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/write_all.h"

namespace gifscrib {
namespace {

// The lock on a file's contents covers the offsets below this one; the gate is the byte
// here. No file reaches it (2^62 bytes).
constexpr off_t kGateOffset = off_t{1} << 62;

[[noreturn]] void fail(int code, std::string_view what, const std::string& path, int err) {
  runtimeError(code, std::string(what) + " " + path, std::strerror(err));
}

// The DOS number of a failed open: a missing file in a directory that is not there either
// is a missing path (3), as DOS and Windows report it.
int openFailureCode(const std::string& path, int err) {
  if (err == ENOENT) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat dir {};
      if (::stat(path.substr(0, slash).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
        return kPathNotFound;
      }
    }
  }
  return dosErrorForOpen(err);
}

// How a regular file is opened.
enum class Opening {
  checkedByName,  // refused by its name first when it is not a regular file
  listedRegular,  // a directory listing has just shown it to be one
};

// Opens a regular file without blocking (anything else is refused, and should it turn
// into a FIFO or device meanwhile, it is opened non-blocking and closed again); the
// descriptor, or -1 with the host's errno (EISDIR for anything that is not a regular
// file). size receives the file's size.
// A relative path is taken from the directory (AT_FDCWD: the working directory).
int openRegular(int directory, const std::string& path, int access, Opening opening, int& err,
                std::int64_t& size) {
  // Refused before opening where possible: opening some devices has effects of its own.
  struct stat before {};
  if (opening == Opening::checkedByName && ::fstatat(directory, path.c_str(), &before, 0) == 0 &&
      !S_ISREG(before.st_mode)) {
    err = EISDIR;
    return -1;
  }
  int fd;
  do {
    fd = ::openat(directory, path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    err = EISDIR;
    return -1;
  }
  size = st.st_size;
  // Regular files ignore O_NONBLOCK; a file only read through keeps it, saving a call.
  if (opening == Opening::checkedByName) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

[[noreturn]] void failOpen(const std::string& path, const std::string& hostPath, int err) {
  if (err == EISDIR) runtimeError(kAccessDenied, "open " + hostPath, "not a regular file");
  fail(openFailureCode(path, err), "open", hostPath, err);
}

// openRegular where the run cannot go on without the file; hostPath names it in messages.
int openHostOrEnd(int directory, const std::string& path, const std::string& hostPath, int access,
                  Opening opening, std::int64_t& size) {
  int err = 0;
  const int fd = openRegular(directory, path, access, opening, err, size);
  if (fd < 0) failOpen(path, hostPath, err);
  return fd;
}

}  // namespace

std::optional<File> File::openReadWrite(std::string_view name, NameForm form) {
  auto path = hostPathOf(name, form);
  if (!path) return std::nullopt;
  int err = 0;
  std::int64_t size = 0;
  const int fd = openRegular(AT_FDCWD, *path, O_RDWR, Opening::checkedByName, err, size);
  if (fd < 0) return std::nullopt;
  return File(fd, *path, size);
}

std::optional<File> File::openReadOnly(std::string_view name, NameForm form) {
  auto path = hostPathOf(name, form);
  if (!path) return std::nullopt;
  int err = 0;
  std::int64_t size = 0;
  const int fd = openRegular(AT_FDCWD, *path, O_RDONLY, Opening::checkedByName, err, size);
  if (fd < 0) return std::nullopt;
  return File(fd, *path, size);
}

File File::openReadWriteOrEnd(std::string_view name, NameForm form) {
  auto path = hostPathOf(name, form);
  if (!path) runtimeError(kPathNotFound, "open " + std::string(name), "no such path");
  return openHostReadWriteOrEnd(*path);
}

File File::openHostReadWriteOrEnd(const std::string& hostPath) {
  std::int64_t size = 0;
  const int fd = openHostOrEnd(AT_FDCWD, hostPath, hostPath, O_RDWR, Opening::checkedByName, size);
  return File(fd, hostPath, size);
}

File File::openReadOnlyOrEnd(std::string_view name, NameForm form) {
  auto path = hostPathOf(name, form);
  if (!path) runtimeError(kPathNotFound, "open " + std::string(name), "no such path");
  std::int64_t size = 0;
  const int fd = openHostOrEnd(AT_FDCWD, *path, *path, O_RDONLY, Opening::checkedByName, size);
  return File(fd, *path, size);
}

std::optional<File> File::openListedForReading(NativeHandle directory, const std::string& name,
                                               std::string hostPath, bool* gone) {
  int err = 0;
  std::int64_t size = 0;
  const int fd =
      openRegular(static_cast<int>(directory), name, O_RDONLY, Opening::listedRegular, err, size);
  if (fd < 0 && (err == EACCES || err == EPERM)) return std::nullopt;
  // Deleted, or replaced by what is no regular file (a directory, a dangling link).
  if (fd < 0 && gone != nullptr && (err == ENOENT || err == EISDIR || err == ELOOP)) {
    *gone = true;
    return std::nullopt;
  }
  if (fd < 0) failOpen(name, hostPath, err);
  return File(fd, std::move(hostPath), size);
}

std::optional<File> File::createExclusive(std::string_view name, NameForm form, unsigned mode) {
  auto path = hostPathOf(name, form);
  if (!path) runtimeError(kPathNotFound, "create " + std::string(name), "no such path");
  if (fileFaultDue()) runtimeError(kAccessDenied, "create " + *path, "injected fault");
  // Made before the file is: once it exists, nothing may fail before it has its owner.
  std::string owned = *path;
  int fd;
  do {
    fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST) return std::nullopt;
    const int err = errno;
    fail(openFailureCode(*path, err), "create", *path, err);
  }
  return File(fd, std::move(owned));
}

File::File(File&& other) noexcept
    : fd_(other.fd_), hostPath_(std::move(other.hostPath_)), sizeAtOpen_(other.sizeAtOpen_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    hostPath_ = std::move(other.hostPath_);
    sizeAtOpen_ = other.sizeAtOpen_;
    other.fd_ = -1;
  }
  return *this;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t File::size() const {
  if (fd_ < 0) runtimeError(kFileNotOpen, "size of " + hostPath_, "file not open");
  struct stat st {};
  if (fstat(fd_, &st) != 0) fail(kDiskReadError, "size of", hostPath_, errno);
  return st.st_size;
}

std::size_t File::readAt(std::int64_t offset, std::span<std::uint8_t> into) {
  if (fd_ < 0) runtimeError(kFileNotOpen, "read " + hostPath_, "file not open");
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(dosErrorForRead(errno), "read", hostPath_, errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void File::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) runtimeError(kFileNotOpen, "write " + hostPath_, "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "write " + hostPath_, "injected fault");
  const int err = writeAllAt(fd_, offset, bytes);
  if (err == kNothingWritten)
    runtimeError(kDiskWriteError, "write " + hostPath_, "nothing written");
  if (err != 0) fail(dosErrorForWrite(err), "write", hostPath_, err);
}

void File::truncate(std::int64_t length) {
  if (fd_ < 0) runtimeError(kFileNotOpen, "cut " + hostPath_, "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "cut " + hostPath_, "injected fault");
  int rc;
  do {
    rc = ::ftruncate(fd_, static_cast<off_t>(length));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) fail(dosErrorForWrite(errno), "cut", hostPath_, errno);
}

void File::sync() {
  if (fd_ < 0) runtimeError(kFileNotOpen, "flush " + hostPath_, "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "flush " + hostPath_, "injected fault");
  int rc;
  do {
    rc = ::fsync(fd_);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno != EINVAL && errno != EROFS) {
    fail(dosErrorForWrite(errno), "flush", hostPath_, errno);
  }
}

bool File::tryLock(FileLock kind) {
  if (fd_ < 0) runtimeError(kFileNotOpen, "lock " + hostPath_, "file not open");
  // Open file description locks: unlike the older record locks they are not dropped when
  // some other descriptor of the file is closed, and they conflict within one process.
  struct flock lock {};
  lock.l_type = kind == FileLock::shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = kGateOffset;  // up to the gate: past any length the file can grow to
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
      struct stat st {};
      if (fstat(fd_, &st) == 0) sizeAtOpen_ = st.st_size;
      return true;
    }
    switch (errno) {
      case EINTR: continue;
      case EAGAIN:
      case EACCES: return false;
      case EINVAL:  // a kernel or file system without these locks
      case ENOLCK:
      case EOPNOTSUPP: return true;
      default: fail(kAccessDenied, "lock", hostPath_, errno);
    }
  }
}

bool File::tryLockGate(FileLock kind) {
  if (fd_ < 0) runtimeError(kFileNotOpen, "lock " + hostPath_, "file not open");
  struct flock lock {};
  lock.l_type = kind == FileLock::shared ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kGateOffset;
  lock.l_len = 1;
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) return true;
    switch (errno) {
      case EINTR: continue;
      case EAGAIN:
      case EACCES: return false;
      case EINVAL:
      case ENOLCK:
      case EOPNOTSUPP: return true;
      default: fail(kAccessDenied, "lock", hostPath_, errno);
    }
  }
}

void File::unlockGate() {
  if (fd_ < 0) return;
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kGateOffset;
  lock.l_len = 1;
  while (::fcntl(fd_, F_OFD_SETLK, &lock) != 0 && errno == EINTR) {
  }
}

void File::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (fileFaultDue()) {
    ::close(fd);
    runtimeError(kDiskWriteError, "close " + hostPath_, "injected fault");
  }
  if (::close(fd) != 0 && errno != EINTR) fail(dosErrorForWrite(errno), "close", hostPath_, errno);
}

}  // namespace gifscrib
