/*
 * Answers questions about the working directory and about files, on a POSIX host, for callers that
 * use DOS names. A DOS name goes through hostPathFor first, and one that yields no host path is
 * refused before any system call is made. Failing to read or restore the working directory ends
 * the run, while the other functions report failure in their result. The working directory belongs
 * to the whole process, so changing it alters what later relative names mean.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_path.h"
#include "run_end.h"

namespace gifscrib {

std::string currentHostDirectory() {
  std::string buffer(4096, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) runtimeError(kPathNotFound, "read current directory", std::strerror(errno));
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::string currentDosDirectory() {
  const std::string host = currentHostDirectory();
  std::string dos = "C:\\";
  std::size_t start = 1;
  while (start < host.size()) {
    std::size_t slash = host.find('/', start);
    if (slash == std::string::npos) slash = host.size();
    // "C:\" is three characters long, so anything longer already holds a component and needs a
    // separator: /home/work becomes "C:\HOME\WORK", with no doubled backslash after the drive.
    if (dos.size() > 3) dos += '\\';
    dos += upperDos(std::string_view(host).substr(start, slash - start));
    start = slash + 1;
  }
  return dos;
}

bool changeDosDirectory(std::string_view dosName) {
  if (dosName.size() == 2 && dosName[1] == ':') return dosName[0] == 'C' || dosName[0] == 'c';
  auto path = hostPathFor(dosName);
  if (!path) return false;
  return ::chdir(path->c_str()) == 0;
}

void restoreHostDirectory(const std::string& hostDir) {
  if (::chdir(hostDir.c_str()) != 0) {
    runtimeError(kPathNotFound, "change directory to " + hostDir, std::strerror(errno));
  }
}

std::optional<bool> dosNameExists(std::string_view dosName) {
  auto path = hostPathFor(dosName);
  if (!path) return std::nullopt;
  struct stat st {};
  if (lstat(path->c_str(), &st) == 0) return true;
  // ENOENT is also what lstat gives when a parent directory is missing, so the directory part is
  // checked before the answer is a firm "no".
  if (errno == ENOENT) {
    const std::size_t slash = path->rfind('/');
    if (slash == std::string::npos) return false;
    const std::string dir = slash == 0 ? "/" : path->substr(0, slash);
    struct stat dirSt {};
    if (stat(dir.c_str(), &dirSt) == 0 && S_ISDIR(dirSt.st_mode)) return false;
  }
  return std::nullopt;
}

std::optional<std::vector<FoundFile>> findFilesWithExtension(std::string_view dosDir,
                                                             std::string_view extension) {
  std::string hostDir = ".";
  if (!dosDir.empty()) {
    auto path = hostPathFor(dosDir);
    if (!path) return std::nullopt;
    hostDir = *path;
  }
  DIR* dir = opendir(hostDir.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<FoundFile> found;
  const std::string wanted = upperDos(extension);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < wanted.size()) continue;
    if (upperDos(name.substr(name.size() - wanted.size())) != wanted) continue;
    std::string full = hostDir;
    if (full.back() != '/') full += '/';
    full += name;
    struct stat st {};
    // stat follows links, so a link to a regular file is listed under the link's own name, while a
    // dangling link or a directory called "X.GIF" is left out.
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back({name});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.hostName < b.hostName; });
  return found;
}

}  // namespace gifscrib
