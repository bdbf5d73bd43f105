/*
 * Does the directory, stream and scratch file work through Win32 calls, converting names to wide
 * strings on the way in and back on the way out. Listing takes kinds from the search data and
 * opens an entry only when it is a link, through the same kindBehind that serves entryKindOf. An
 * InputStream closes only a handle it opened itself. The path set by createScratchFile tells
 * removeScratchFile whether a name is left to delete after closing.
 */
#include "platform/file_tree.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "platform/handle_win32.h"
#include "platform/text_win32.h"

namespace gifscrib {
namespace {

bool isDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
// Symbolic links and directory junctions both carry this bit.
bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// What a path names, links followed: the attributes of the file opened through them.
EntryKind kindBehind(const std::wstring& path, std::string& failure) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory. Leaving out
  // FILE_FLAG_OPEN_REPARSE_POINT makes it follow links to their target.
  const HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    failure = errorText(GetLastError());
    return EntryKind::missing;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL ok = GetFileInformationByHandle(h, &info);
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  if (!ok) {
    failure = errorText(GetLastError());
    return EntryKind::missing;
  }
  if (isDirectory(info.dwFileAttributes)) return EntryKind::directory;
  // Pipes and character devices are not of the disk type and become other.
  return type == FILE_TYPE_DISK ? EntryKind::regular : EntryKind::other;
}

}  // namespace

EntryKind entryKindOf(const std::string& hostPath, std::string& failure) {
  return kindBehind(toWide(hostPath), failure);
}

bool readTreeEntries(const std::string& hostDir, std::vector<TreeEntry>& entries,
                     std::string& failure) {
  entries.clear();
  WIN32_FIND_DATAW found{};
  // For "" and "." the pattern is just "*", for "a" it is "a\*".
  const std::string pattern = joinHostPath(hostDir.empty() ? "." : hostDir, "*");
  const HANDLE search = FindFirstFileExW(toWide(pattern).c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return true;  // an empty drive root
    failure = errorText(err);
    return false;
  }
  // The search has already delivered its first entry, hence the test at the bottom; continue jumps
  // to that test and so still advances.
  do {
    const std::wstring wide = found.cFileName;
    if (wide == L"." || wide == L"..") continue;
    TreeEntry entry{fromWide(wide), EntryKind::other, isLink(found.dwFileAttributes)};
    if (entry.link) {
      // A link whose target cannot be opened does not fail the listing; its entry stays, with the
      // kind missing.
      std::string ignored;
      entry.kind = kindBehind(toWide(joinHostPath(hostDir, entry.name)), ignored);
    } else if (isDirectory(found.dwFileAttributes)) {
      entry.kind = EntryKind::directory;
    } else {
      entry.kind = EntryKind::regular;
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileW(search, &found));
  // The loop ends at the last entry or on an error, and this code tells which. It is read before
  // FindClose can replace it.
  const DWORD err = GetLastError();
  FindClose(search);
  if (err != ERROR_NO_MORE_FILES) {
    failure = errorText(err);
    return false;
  }
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.name < b.name; });
  return true;
}

std::string joinHostPath(const std::string& hostDir, const std::string& name) {
  if (hostDir.empty() || hostDir == ".") return name;
  const char last = hostDir.back();
  // Nothing is put after a colon because "C:a" is relative to the current directory of drive C,
  // while "C:\a" starts at its root.
  return last == '\\' || last == '/' || last == ':' ? hostDir + name : hostDir + '\\' + name;
}

// openListedForReading ignores its directory handle and opens the full host path, so no real
// handle is needed.
NativeHandle workingDirectoryHandle() { return kNoHandle; }  // names are opened whole

std::string whyNotReadable(const std::string& hostPath) {
  const HANDLE h = CreateFileW(toWide(hostPath).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return errorText(GetLastError());
  CloseHandle(h);
  return "it changed while it was opened";
}

InputStream InputStream::standardInput() {
  // The handle belongs to the process and is not closed by the stream. It may be null or invalid,
  // which read treats as an empty input.
  return InputStream(nativeOf(GetStdHandle(STD_INPUT_HANDLE)), false);
}

std::optional<InputStream> InputStream::open(const std::string& hostPath, std::string& failure) {
  // With no backup flag given, a directory fails to open here.
  const HANDLE h = CreateFileW(toWide(hostPath).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    failure = errorText(GetLastError());
    return std::nullopt;
  }
  return InputStream(nativeOf(h), true);
}

InputStream::InputStream(InputStream&& other) noexcept
    : handle_(other.handle_), owned_(other.owned_) {
  // Leaves the closing to the new object alone.
  other.owned_ = false;
}

InputStream::~InputStream() {
  if (owned_) CloseHandle(handleOf(handle_));
}

std::optional<std::size_t> InputStream::read(std::span<std::uint8_t> into, std::string& failure) {
  const HANDLE h = handleOf(handle_);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return 0;  // no standard input at all
  DWORD n = 0;
  // ReadFile counts in a DWORD. Without the cap a span of 4 GiB would be cast to 0 and the empty
  // read would look like the end; with it, at most 1 GiB is read per call.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1 << 30));
  if (!ReadFile(h, into.data(), want, &n, nullptr)) {
    const DWORD err = GetLastError();
    if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;  // the writer is done
    failure = errorText(err);
    return std::nullopt;
  }
  return n;
}

std::optional<File> createScratchFile(std::string& path, std::string& failure) {
  wchar_t dir[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, dir);
  // On success the length excludes the final null; a value above MAX_PATH is the size that would
  // have been needed, and dir is then not filled.
  if (length == 0 || length > MAX_PATH) {
    failure = "no directory for temporary files";
    return std::nullopt;
  }
  const std::string tempDir = fromWide(std::wstring_view(dir, length));
  std::random_device seed;
  std::mt19937_64 pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = joinHostPath(tempDir, "gifscrib-input-" + std::to_string(pick()));
    // Null means the name is already taken, so another is tried; other failures go to runtimeError
    // instead of returning here.
    std::optional<File> file = File::createExclusive(name, NameForm::host, 0600);
    if (!file) continue;
    // Opened with delete sharing: the name goes now, the file when it is closed.
    if (DeleteFileW(toWide(name).c_str())) {
      path.clear();
    } else {
      // The name could not be deleted while the file is open, so the caller gets it for
      // removeScratchFile after closing.
      path = name;
    }
    return file;
  }
  failure = "no temporary file could be made in " + tempDir;
  return std::nullopt;
}

void removeScratchFile(const std::string& path) {
  if (!path.empty()) DeleteFileW(toWide(path).c_str());
}

bool standardErrorIsTerminal() {
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle, so output redirected to a file or pipe
  // gives false; mode itself is not used.
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

}  // namespace gifscrib
