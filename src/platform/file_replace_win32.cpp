#include "platform/file_replace.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/run_end.h"
#include "platform/dos_errors.h"
#include "platform/fault_injection.h"
#include "platform/handle_win32.h"
#include "platform/text_win32.h"

namespace gifscrib {
namespace {

bool identityOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(h, &info) != 0;
}

}  // namespace

// A file that is open cannot be renamed over here (the old GIF is, by the run that
// changes it): changes are made in place.
bool canReplaceOpenFile() { return false; }

// Links on Windows (reparse points) are rare for files; the name is replaced as given.
std::string finalPathOf(const std::string& hostPath) { return hostPath; }

int linkCountOf(const File& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!identityOf(handleOf(file), info)) return 1;
  return static_cast<int>(std::max<DWORD>(info.nNumberOfLinks, 1));
}

bool namesOpenFile(const std::string& hostPath, const File& file) {
  const HANDLE named = CreateFileW(toWide(hostPath).c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool same = identityOf(named, a) && identityOf(handleOf(file), b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

// Windows files carry no owner bits to copy; the read-only attribute of a file that was
// opened for writing is never set.
void copyOwnerAndMode(const File&, File&) {}

std::int64_t copyRange(File& from, std::int64_t fromOffset, File& to, std::int64_t toOffset,
                       std::int64_t count) {
  if (!from.isOpen() || !to.isOpen())
    runtimeError(kFileNotOpen, "copy to " + to.hostPath(), "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "write " + to.hostPath(), "injected fault");
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, std::int64_t{1} << 20)));
  const std::size_t got = from.readAt(fromOffset, buffer);
  to.writeAt(toOffset, std::span(buffer).first(got));
  return static_cast<std::int64_t>(got);
}

void renameOver(const std::string& fromPath, const std::string& toPath) {
  if (fileFaultDue()) runtimeError(kDiskWriteError, "rename " + fromPath, "injected fault");
  if (MoveFileExW(toWide(fromPath).c_str(), toWide(toPath).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return;
  }
  const DWORD err = GetLastError();
  runtimeError(dosErrorForWrite(static_cast<int>(err)), "rename " + fromPath + " to " + toPath,
               errorText(err));
}

bool syncFiles(const std::vector<File*>& files, std::string& failure) {
  try {
    for (File* f : files) f->sync();
  } catch (const RunEnd& end) {
    failure = end.report;
    return false;
  }
  return true;
}

}  // namespace gifscrib
