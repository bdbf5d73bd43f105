/*
 * Reads, changes and lists directories through the wide-character Win32 calls, while callers see
 * names in the name code page. toWide converts on the way in and fromWide on the way out, where a
 * character the code page lacks makes the code turn to the short name. A listing is gathered and
 * sorted once, in the ListedDirectory constructor, and its files are opened later by joining
 * directory and name. The current directory belongs to the whole process, so a SavedDirectory has
 * to be made before the change it is to undo.
 */
#include "platform/directory.h"

#include <windows.h>

#include <algorithm>

#include "base/run_end.h"
#include "platform/dos_path.h"
#include "platform/file_names.h"
#include "platform/text_win32.h"

namespace gifscrib {
namespace {

// A name the host gives in the name code page; a long name with characters the code page
// lacks is given by its short (8.3) name, and nullopt when it has none.
std::optional<std::string> nameFromHost(const wchar_t* longName, const wchar_t* shortName) {
  bool lossy = false;
  std::string name = fromWide(longName, &lossy);
  if (!lossy) return name;
  if (shortName == nullptr || shortName[0] == L'\0') return std::nullopt;
  name = fromWide(shortName, &lossy);
  if (lossy) return std::nullopt;
  return name;
}

// upperEnding must already be in upper case, since only the name is folded here. For photo.gif and
// .GIF the tail starts at 9 - 4 = 5; the size check keeps that subtraction from wrapping around.
bool endsWithIgnoringCase(const std::string& name, const std::string& upperEnding) {
  if (name.size() < upperEnding.size()) return false;
  return upperDos(std::string_view(name).substr(name.size() - upperEnding.size())) == upperEnding;
}

std::string joined(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  // After a bare drive no separator may be added: C:A.GIF is relative to the current directory of
  // C:, while C:\A.GIF is in its root.
  if (dir.back() == '\\' || dir.back() == '/' || dir.back() == ':') return dir + name;
  return dir + '\\' + name;
}

// Lists the files of a directory whose names end in the extension, hidden and system files
// included (FindFirstFileW lists them all), sorted in byte order of their names. 0, or the
// Win32 error that stopped the listing.
DWORD collectMatches(const std::string& hostDir, std::string_view extension,
                     std::vector<FoundFile>& found) {
  const std::string wanted = upperDos(extension);
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileExW(toWide(joined(hostDir, "*")).c_str(), FindExInfoStandard,
                                         &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND ? 0 : err;  // nothing at all, not even "."
  }
  DWORD err = 0;
  do {
    // In a do-while, continue goes to the FindNextFileW test, so a skipped entry still moves the
    // search on.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::optional<std::string> name = nameFromHost(entry.cFileName, entry.cAlternateFileName);
    if (!name || !endsWithIgnoringCase(*name, wanted)) continue;
    found.push_back({*name});
  } while (FindNextFileW(search, &entry));
  // The loop ends at the last entry and on a failure alike, and only the error code tells them
  // apart. It is read before FindClose, which may change it.
  if (GetLastError() != ERROR_NO_MORE_FILES) err = GetLastError();
  FindClose(search);
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.hostName < b.hostName; });
  return err;
}

}  // namespace

std::string currentHostDirectory() {
  // Without a buffer the call gives the size including the terminating null, but on success the
  // length without it: for C:\GIF, size is 7 and n is 6. An n of size or more means the
  // directory's path grew between the calls.
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring wide(size, L'\0');
  const DWORD n = GetCurrentDirectoryW(size, wide.data());
  if (n == 0 || n >= size) {
    runtimeError(kPathNotFound, "read current directory", errorText(GetLastError()));
  }
  wide.resize(n);
  bool lossy = false;
  std::string dir = fromWide(wide, &lossy);
  if (lossy) {
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD m = GetShortPathNameW(wide.c_str(), shortPath.data(), MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length written. In that case, as on
    // failure, dir keeps the lossy conversion.
    if (m > 0 && m < MAX_PATH) {
      shortPath.resize(m);
      dir = fromWide(shortPath);
    }
  }
  return dir;
}

std::string currentDosDirectory() { return upperDos(currentHostDirectory()); }

bool changeDosDirectory(std::string_view dosName) {
  auto path = hostPathFor(dosName);
  if (!path) return false;
  return SetCurrentDirectoryW(toWide(*path).c_str()) != FALSE;
}

bool changeHostDirectory(const std::string& hostPath) {
  return !hostPath.empty() && SetCurrentDirectoryW(toWide(hostPath).c_str()) != FALSE;
}

void restoreHostDirectory(const std::string& hostDir) {
  if (!SetCurrentDirectoryW(toWide(hostDir).c_str())) {
    runtimeError(kPathNotFound, "change directory to " + hostDir, errorText(GetLastError()));
  }
}

// The directory's path: Windows makes a directory current by its name only.
struct SavedDirectory::Held {
  std::string path;
};

SavedDirectory::SavedDirectory() : held_(std::make_unique<Held>(Held{currentHostDirectory()})) {}

// Destruction leaves the current directory as it is; only restore() goes back.
SavedDirectory::~SavedDirectory() = default;

void SavedDirectory::restore() { restoreHostDirectory(held_->path); }

std::optional<bool> dosNameExists(std::string_view dosName) {
  auto path = hostPathFor(dosName);
  if (!path) return std::nullopt;
  if (GetFileAttributesW(toWide(*path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD err = GetLastError();
  // Only a missing last component counts as a plain no. A missing directory on the way gives
  // ERROR_PATH_NOT_FOUND, and so nullopt.
  if (err == ERROR_FILE_NOT_FOUND) return false;
  return std::nullopt;
}

std::optional<bool> nameExists(std::string_view name, NameForm form) {
  if (form == NameForm::dos) return dosNameExists(name);
  // Windows looks names up ignoring case itself; "/" separates directories as "\" does.
  auto path = hostPathOf(name, form);
  if (!path) return std::nullopt;
  if (GetFileAttributesW(toWide(*path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  if (GetLastError() == ERROR_FILE_NOT_FOUND) return false;
  return std::nullopt;
}

// Nothing: the files are opened by their paths.
struct ListedDirectory::Held {};

ListedDirectory::ListedDirectory(const std::string& hostDir, std::string_view extension)
    : hostDir_(hostDir.empty() ? std::string(".") : hostDir) {
  const DWORD err = collectMatches(hostDir_, extension, files_);
  // A directory without matching files also arrives here as 0, leaving files_ empty.
  if (err == 0) return;
  const int code = err == ERROR_PATH_NOT_FOUND || err == ERROR_DIRECTORY ||
                           err == ERROR_INVALID_NAME || err == ERROR_INVALID_DRIVE
                       ? kPathNotFound
                   : err == ERROR_ACCESS_DENIED ? kAccessDenied
                                                : kDiskReadError;
  runtimeError(code, "list directory " + hostDir_, errorText(err));
}

ListedDirectory::~ListedDirectory() = default;

// A relative hostDir_ is resolved when the file is opened, so the current directory must still be
// the one the listing was made in.
std::optional<File> ListedDirectory::openForReading(const FoundFile& file, bool* gone) const {
  return File::openListedForReading(kNoHandle, file.hostName, joined(hostDir_, file.hostName),
                                    gone);
}

}  // namespace gifscrib
