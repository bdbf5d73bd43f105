/*
 * Answers questions about directories with POSIX calls, turning DOS names into host paths first
 * where a DOS name is given. Failures that a caller can act on come back as false or nullopt,
 * while those that leave no working directory or no listing end the run. Both directory classes
 * hold a descriptor besides the path: the saved directory tries it before the path when going
 * back, and the listed one opens its files through it.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/run_end.h"
#include "platform/dos_path.h"
#include "platform/file_names.h"

namespace gifscrib {

std::string currentHostDirectory() {
  std::string buffer(4096, '\0');
  // ERANGE means the path did not fit, so the buffer doubles, from 4096 to 8192 and on; any other
  // error ends the run.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE)
      runtimeError(kPathNotFound, "read current directory", std::strerror(errno));
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::string currentDosDirectory() {
  const std::string host = currentHostDirectory();
  std::string dos = "C:\\";
  // Starting at 1 passes over the leading slash. For /home/me the loop adds HOME, then a backslash
  // because dos is by then longer than the 3 characters of its root, then ME. The root itself adds
  // nothing.
  std::size_t start = 1;
  while (start < host.size()) {
    std::size_t slash = host.find('/', start);
    if (slash == std::string::npos) slash = host.size();
    if (dos.size() > 3) dos += '\\';
    dos += upperDos(std::string_view(host).substr(start, slash - start));
    start = slash + 1;
  }
  return dos;
}

bool changeDosDirectory(std::string_view dosName) {
  // A bare drive is answered without touching the working directory: only C exists here, so "D:"
  // fails.
  if (dosName.size() == 2 && dosName[1] == ':') return dosName[0] == 'C' || dosName[0] == 'c';
  auto path = hostPathFor(dosName);
  if (!path) return false;
  return ::chdir(path->c_str()) == 0;
}

bool changeHostDirectory(const std::string& hostPath) {
  return !hostPath.empty() && ::chdir(hostPath.c_str()) == 0;
}

void restoreHostDirectory(const std::string& hostDir) {
  if (::chdir(hostDir.c_str()) != 0) {
    runtimeError(kPathNotFound, "change directory to " + hostDir, std::strerror(errno));
  }
}

// The directory held open, and its path for when it cannot be.
struct SavedDirectory::Held {
  int fd = -1;
  std::string path;
};

SavedDirectory::SavedDirectory() : held_(std::make_unique<Held>()) {
  held_->path = currentHostDirectory();
  // O_PATH needs no read permission on the directory. A failed open is not reported: fd is then
  // negative and restore goes by the path.
  held_->fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

SavedDirectory::~SavedDirectory() {
  if (held_->fd >= 0) ::close(held_->fd);
}

void SavedDirectory::restore() {
  // The descriptor still leads to the directory after it or a parent has been renamed, which the
  // path would not.
  if (held_->fd >= 0 && ::fchdir(held_->fd) == 0) return;
  restoreHostDirectory(held_->path);
}

std::optional<bool> dosNameExists(std::string_view dosName) {
  auto path = hostPathFor(dosName);
  if (!path) return std::nullopt;
  struct stat st {};
  // lstat does not follow a link, so a link whose target is missing still counts as an entry that
  // takes the name.
  if (lstat(path->c_str(), &st) == 0) return true;
  // ENOENT comes both for a missing entry and for a missing directory on the way. Only when the
  // directory part is found to be a directory is the answer a plain no; otherwise it stays open.
  if (errno == ENOENT) {
    const std::size_t slash = path->rfind('/');
    if (slash == std::string::npos) return false;
    const std::string dir = slash == 0 ? "/" : path->substr(0, slash);
    struct stat dirSt {};
    if (stat(dir.c_str(), &dirSt) == 0 && S_ISDIR(dirSt.st_mode)) return false;
  }
  return std::nullopt;
}

std::optional<bool> nameExists(std::string_view name, NameForm form) {
  if (form == NameForm::dos) return dosNameExists(name);
  if (!hostPathOf(name, form)) return std::nullopt;
  const std::string_view dirPart = directoryPart(name, NameForm::host);
  const std::string_view leaf = lastComponent(name, NameForm::host);
  const std::string dir = dirPart.empty() ? std::string(".") : std::string(dirPart);
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  if (leaf.empty()) return true;  // the directory itself
  return findEntryIgnoringCase(dir, leaf).has_value();
}

namespace {

bool endsWithIgnoringCase(const std::string& name, const std::string& upperEnding) {
  // Without this check the subtraction below would wrap around for a name shorter than the ending.
  if (name.size() < upperEnding.size()) return false;
  return upperDos(std::string_view(name).substr(name.size() - upperEnding.size())) == upperEnding;
}

// Reads the matching regular files of an open directory stream and closes it; the
// host's errno when reading fails, 0 otherwise.
int collectMatches(DIR* dir, const std::string& hostDir, std::string_view extension,
                   std::vector<FoundFile>& found) {
  const std::string wanted = upperDos(extension);
  int err = 0;
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end, so
    // it must be zero before each call to tell the two apart.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      err = errno;
      break;
    }
    const std::string name = entry->d_name;
    if (!endsWithIgnoringCase(name, wanted)) continue;
    // Most file systems tell the kind of entry; a link, or a kind not told, is looked at.
    if (entry->d_type != DT_REG) {
      if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
      std::string full = hostDir;
      if (full.back() != '/') full += '/';
      full += name;
      struct stat st {};
      // stat follows links, so a link to a regular file is listed, while one to a directory or to
      // nothing is passed over.
      if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    found.push_back({name});
  }
  closedir(dir);
  // std::string compares its characters as unsigned bytes, so this is byte order.
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.hostName < b.hostName; });
  return err;
}

}  // namespace

// The directory, for opening the files by name within it.
struct ListedDirectory::Held {
  int fd = -1;
};

ListedDirectory::ListedDirectory(const std::string& hostDir, std::string_view extension)
    : hostDir_(hostDir.empty() ? std::string(".") : hostDir), held_(std::make_unique<Held>()) {
  int& fd = held_->fd;
  DIR* dir = opendir(hostDir_.c_str());
  if (dir == nullptr) {
    const int err = errno;
    runtimeError(err == ENOENT || err == ENOTDIR ? kPathNotFound
                 : err == ENOMEM                 ? kHeapOverflow
                                                 : kAccessDenied,
                 "list directory " + hostDir_, std::strerror(err));
  }
  // collectMatches closes the stream, and its descriptor with it, so a duplicate is kept for
  // opening the files later.
  fd = fcntl(dirfd(dir), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    const int err = errno;
    closedir(dir);
    runtimeError(kTooManyOpenFiles, "list directory " + hostDir_, std::strerror(err));
  }
  if (const int err = collectMatches(dir, hostDir_, extension, files_); err != 0) {
    ::close(fd);
    // Held does not close its descriptor by itself, so it is closed before the run ends, and -1
    // keeps it from being closed again.
    fd = -1;
    runtimeError(err == ENOMEM ? kHeapOverflow : kDiskReadError, "list directory " + hostDir_,
                 std::strerror(err));
  }
}

ListedDirectory::~ListedDirectory() {
  if (held_->fd >= 0) ::close(held_->fd);
}

std::optional<File> ListedDirectory::openForReading(const FoundFile& file, bool* gone) const {
  // For a.gif the path is a.gif in the current directory, /a.gif in the root and /d/a.gif in /d,
  // without a doubled slash.
  std::string hostPath = hostDir_ == "."          ? file.hostName
                         : hostDir_.back() == '/' ? hostDir_ + file.hostName
                                                  : hostDir_ + '/' + file.hostName;
  return File::openListedForReading(held_->fd, file.hostName, std::move(hostPath), gone);
}

}  // namespace gifscrib
