/*
 * Looks up paths, lists directories and reads byte streams through POSIX calls. A failed lookup,
 * listing, open or read leaves strerror text in the caller's string, and the result itself says
 * that it failed. An InputStream closes its descriptor only if it opened it, and a move hands that
 * duty on. createScratchFile and removeScratchFile work as a pair through path, where an empty
 * string means no name is left to delete.
 */
#include "platform/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace gifscrib {

EntryKind entryKindOf(const std::string& hostPath, std::string& failure) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0) {
    failure = std::strerror(errno);
    return EntryKind::missing;
  }
  if (S_ISREG(st.st_mode)) return EntryKind::regular;
  if (S_ISDIR(st.st_mode)) return EntryKind::directory;
  return EntryKind::other;
}

bool readTreeEntries(const std::string& hostDir, std::vector<TreeEntry>& entries,
                     std::string& failure) {
  entries.clear();
  DIR* dir = ::opendir(hostDir.empty() ? "." : hostDir.c_str());
  if (dir == nullptr) {
    failure = std::strerror(errno);
    return false;
  }
  const int fd = dirfd(dir);
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart.
    // Clearing it on each pass also drops what a failed fstatat left behind for the entry before.
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (e == nullptr) break;
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    TreeEntry entry{name, EntryKind::other, false};
    unsigned char type = e->d_type;
    if (type == DT_LNK) entry.link = true;
    if (type == DT_REG) {
      entry.kind = EntryKind::regular;
    } else if (type == DT_DIR) {
      entry.kind = EntryKind::directory;
    } else if (type == DT_LNK || type == DT_UNKNOWN) {
      // Asked of the host: what a link points to, or what a file system without entry
      // types holds.
      struct stat st {};
      // Without an entry type, the link itself must be examined first, because the call below
      // follows links and would hide it.
      if (type == DT_UNKNOWN && ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode)) {
        entry.link = true;
      }
      if (::fstatat(fd, e->d_name, &st, 0) != 0) {
        entry.kind = EntryKind::missing;  // a dangling link
      } else if (S_ISREG(st.st_mode)) {
        entry.kind = EntryKind::regular;
      } else if (S_ISDIR(st.st_mode)) {
        entry.kind = EntryKind::directory;
      }
    }
    entries.push_back(std::move(entry));
  }
  // Saved at once, since closedir may change errno.
  const int err = errno;
  ::closedir(dir);
  if (err != 0) {
    failure = std::strerror(err);
    return false;
  }
  // std::string compares chars as unsigned bytes, so the order does not depend on the locale: "B"
  // comes before "a".
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
  return true;
}

// "a" and "a/" both give "a/b" for the name "b", while "" and "." give plain "b".
std::string joinHostPath(const std::string& hostDir, const std::string& name) {
  if (hostDir.empty() || hostDir == ".") return name;
  return hostDir.back() == '/' ? hostDir + name : hostDir + '/' + name;
}

NativeHandle workingDirectoryHandle() { return AT_FDCWD; }

std::string whyNotReadable(const std::string& hostPath) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  // Reached when this second open succeeds, so the host has no error left to describe.
  return "it changed while it was opened";
}

InputStream InputStream::standardInput() { return InputStream(STDIN_FILENO, false); }

std::optional<InputStream> InputStream::open(const std::string& hostPath, std::string& failure) {
  int fd;
  do {
    // Opened without O_NONBLOCK, so a named pipe waits here for its writer; a signal during that
    // wait gives EINTR and the open is tried again.
    fd = ::open(hostPath.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    failure = std::strerror(errno);
    return std::nullopt;
  }
  return InputStream(fd, true);
}

InputStream::InputStream(InputStream&& other) noexcept
    : handle_(other.handle_), owned_(other.owned_) {
  // The handle value stays in other, but its destructor no longer closes it, so the descriptor is
  // closed once.
  other.owned_ = false;
}

InputStream::~InputStream() {
  if (owned_) ::close(static_cast<int>(handle_));
}

std::optional<std::size_t> InputStream::read(std::span<std::uint8_t> into, std::string& failure) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), into.data(), into.size());
    // A short read is passed on as it is; callers loop until 0. An empty span also gives 0, which
    // looks like the end.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    failure = std::strerror(errno);
    return std::nullopt;
  }
}

std::optional<File> createScratchFile(std::string& path, std::string& failure) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  std::random_device seed;
  std::mt19937_64 pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = joinHostPath(dir, ".gifscrib-input-" + std::to_string(pick()));
    // A null result moves on to another random name, up to 100 times; 0600 limits access to the
    // owner.
    std::optional<File> file = File::createExclusive(name, NameForm::host, 0600);
    if (!file) continue;
    ::unlink(name.c_str());
    path.clear();
    return file;
  }
  failure = "no temporary file could be made in " + dir;
  return std::nullopt;
}

void removeScratchFile(const std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace gifscrib
