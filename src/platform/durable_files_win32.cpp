#include "platform/durable_files.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "base/run_end.h"
#include "platform/dos_errors.h"
#include "platform/fault_injection.h"
#include "platform/handle_win32.h"
#include "platform/text_win32.h"

namespace gifscrib {
namespace {

std::atomic<unsigned> gTemporaryCount{0};

std::string directoryForFind(const std::string& hostDir) {
  return hostDir.empty() ? ".\\" : hostDir;
}

}  // namespace

std::string hostDirectoryOf(std::string_view hostPath) {
  const std::size_t slash = hostPath.find_last_of("\\/:");
  return slash == std::string_view::npos ? std::string()
                                         : std::string(hostPath.substr(0, slash + 1));
}

// Windows keeps a directory's entries with the file system's own journal; there is no
// flush of a directory to ask for.
bool syncDirectoryOf(const std::string&) noexcept { return true; }

bool removeHostName(const std::string& hostPath) noexcept {
  try {
    return DeleteFileW(toWide(hostPath).c_str()) != FALSE || GetLastError() == ERROR_FILE_NOT_FOUND;
  } catch (...) {  // the name could not even be converted (out of memory)
    return false;
  }
}

PreparedRemoval::PreparedRemoval(const std::string& hostPath)
    : path_(hostPath), wide_(toWide(hostPath)) {}

bool PreparedRemoval::remove() const noexcept {
  return DeleteFileW(wide_.c_str()) != FALSE || GetLastError() == ERROR_FILE_NOT_FOUND;
}

File createTemporaryFile(const std::string& hostDir) {
  if (fileFaultDue())
    runtimeError(kAccessDenied, "create in " + directoryForFind(hostDir), "injected fault");
  for (;;) {
    char leaf[64];
    std::snprintf(leaf, sizeof leaf, "%.*s%lu-%u", static_cast<int>(kTemporaryPrefix.size()),
                  kTemporaryPrefix.data(), static_cast<unsigned long>(GetCurrentProcessId()),
                  gTemporaryCount++);
    std::string path = hostDir + leaf;
    // Not shared for deletion while it is written: a later run cannot remove it then.
    const HANDLE h =
        CreateFileW(toWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) continue;
      runtimeError(kAccessDenied, "create " + path, "cannot create");
    }
    return File::adoptCreated(nativeOf(h), std::move(path));
  }
}

bool placeFile(File& file, const std::string& finalPath) {
  if (fileFaultDue()) runtimeError(kAccessDenied, "create " + finalPath, "injected fault");
  const std::string temporary = file.hostPath();
  file.close();
  // Without MOVEFILE_REPLACE_EXISTING the move fails where the final name exists.
  if (MoveFileExW(toWide(temporary).c_str(), toWide(finalPath).c_str(), MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD err = GetLastError();
  if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return false;
  runtimeError(kAccessDenied, "create " + finalPath, "cannot move");
}

int removeLeftoverTemporaries(const std::string& hostDir) {
  const std::string dir = directoryForFind(hostDir);
  const std::wstring wideDir = toWide(dir);
  WIN32_FIND_DATAW found{};
  const HANDLE find =
      FindFirstFileW(toWide(dir + std::string(kTemporaryPrefix) + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  struct Closer {
    HANDLE h;
    ~Closer() { FindClose(h); }
  } closer{find};
  int removed = 0;
  do {
    // Removable only when no run has it open: its writer keeps deletion unshared.
    if (DeleteFileW((wideDir + found.cFileName).c_str())) ++removed;
  } while (FindNextFileW(find, &found));
  return removed;
}

}  // namespace gifscrib
