#include "platform/durable_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/run_end.h"
#include "platform/dos_errors.h"
#include "platform/fault_injection.h"

namespace gifscrib {
namespace {

std::atomic<unsigned> gTemporaryCount{0};

// Takes the open file description lock on fd, exclusive; waits when wait is true.
bool lockExclusive(int fd, bool wait) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno == EINTR) continue;
    // A file system without these locks: a leftover cannot be told from a live file
    // there, so none is taken for one; a writer goes on without the lock.
    return wait && (errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP);
  }
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string directoryForOpen(const std::string& hostDir) { return hostDir.empty() ? "." : hostDir; }

}  // namespace

std::string hostDirectoryOf(std::string_view hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? std::string()
                                         : std::string(hostPath.substr(0, slash + 1));
}

bool syncDirectoryOf(const std::string& hostPath) noexcept {
  int fd = -1;
  try {
    fd = ::open(directoryForOpen(hostDirectoryOf(hostPath)).c_str(),
                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } catch (...) {  // out of memory
    return false;
  }
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  const bool synced = rc == 0 || errno == EINVAL || errno == EROFS;
  ::close(fd);
  return synced;
}

bool removeHostName(const std::string& hostPath) noexcept {
  return ::unlink(hostPath.c_str()) == 0 || errno == ENOENT;
}

PreparedRemoval::PreparedRemoval(const std::string& hostPath) : path_(hostPath) {}

bool PreparedRemoval::remove() const noexcept {
  return ::unlink(path_.c_str()) == 0 || errno == ENOENT;
}

File createTemporaryFile(const std::string& hostDir) {
  if (fileFaultDue())
    runtimeError(kAccessDenied, "create in " + directoryForOpen(hostDir), "injected fault");
  for (;;) {
    char leaf[64];
    std::snprintf(leaf, sizeof leaf, "%.*s%ld-%u", static_cast<int>(kTemporaryPrefix.size()),
                  kTemporaryPrefix.data(), static_cast<long>(::getpid()), gTemporaryCount++);
    std::string path = hostDir + leaf;
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // a leftover of an earlier run with this number
      const int err = errno;
      runtimeError(dosErrorForOpen(err), "create " + path, std::strerror(err));
    }
    // A cleaner that found the file before it was locked may have removed it: then it
    // is made again under the next name.
    struct stat open {};
    struct stat named {};
    if (lockExclusive(fd, true) && ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
        sameFile(open, named)) {
      return File::adoptCreated(fd, std::move(path));
    }
    ::close(fd);
  }
}

namespace {

// The temporary file given the final name, or false when that exists; the temporary
// name stays.
bool linkWithoutReplacing(const std::string& from, const std::string& to) {
  int rc;
  do {
    rc = ::link(from.c_str(), to.c_str());
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EXDEV) {
    const int err = errno;
    runtimeError(dosErrorForOpen(err), "create " + to, std::strerror(err));
  }
  // A file system without hard links (FAT, some network file systems): a rename that
  // replaces nothing, where the host has one; else the final name is made exclusively
  // first and the rename goes onto the entry this run has just made and owns.
  do {
    rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return true;
  if (errno == EEXIST) return false;
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    const int err = errno;
    runtimeError(dosErrorForOpen(err), "create " + to, std::strerror(err));
  }
  ::close(fd);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    ::unlink(to.c_str());
    runtimeError(dosErrorForWrite(err), "create " + to, std::strerror(err));
  }
  return true;
}

}  // namespace

bool placeFile(File& file, const std::string& finalPath) {
  if (fileFaultDue()) runtimeError(kAccessDenied, "create " + finalPath, "injected fault");
  // A second descriptor keeps the lock while the file is closed (a failed close is
  // reported before the file has its name) and linked, so no cleaner takes the
  // temporary name meanwhile.
  struct Held {
    int fd;
    ~Held() {
      if (fd >= 0) ::close(fd);
    }
  } held{::fcntl(static_cast<int>(file.descriptor()), F_DUPFD_CLOEXEC, 0)};
  const std::string temporary = file.hostPath();
  file.close();
  const bool placed = linkWithoutReplacing(temporary, finalPath);
  if (placed) {
    ::unlink(temporary.c_str());
    syncDirectoryOf(finalPath);
  }
  return placed;
}

int removeLeftoverTemporaries(const std::string& hostDir) {
  const int dirFd = ::open(directoryForOpen(hostDir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, kTemporaryPrefix.data(), kTemporaryPrefix.size()) != 0)
      continue;
    const int fd =
        ::openat(dirFd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat open {};
    struct stat named {};
    // Removed only while its lock is held here: a live writer holds it throughout.
    if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && lockExclusive(fd, false) &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(open, named) && ::unlinkat(dirFd, entry->d_name, 0) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace gifscrib
