#include "platform/file_copy.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/run_end.h"
#include "platform/dos_errors.h"
#include "platform/fault_injection.h"
#include "platform/text_win32.h"

namespace gifscrib {
namespace {

HANDLE handleOf(const File& file) { return reinterpret_cast<HANDLE>(file.descriptor()); }

}  // namespace

std::int64_t copyFilePiece(File& from, File& to, std::int64_t offset, std::int64_t count) {
  if (!from.isOpen() || !to.isOpen())
    runtimeError(kFileNotOpen, "copy to " + to.hostPath(), "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "write " + to.hostPath(), "injected fault");
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, 1 << 20)));
  const std::size_t got = from.readAt(offset, buffer);
  std::size_t done = 0;
  while (done < got) {
    const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD put = 0;
    if (!WriteFile(handleOf(to), buffer.data() + done, static_cast<DWORD>(got - done), &put,
                   &where)) {
      const DWORD err = GetLastError();
      runtimeError(dosErrorForWrite(static_cast<int>(err)), "copy to " + to.hostPath(),
                   errorText(err));
    }
    if (put == 0) runtimeError(kDiskWriteError, "copy to " + to.hostPath(), "nothing written");
    done += put;
  }
  return static_cast<std::int64_t>(got);
}

void copyFileAttributes(const File& from, File& to) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handleOf(from), FileBasicInfo, &info, sizeof info)) {
    const DWORD err = GetLastError();
    runtimeError(kDiskReadError, "status of " + from.hostPath(), errorText(err));
  }
  // The times and the archive, hidden and system bits; the copy stays writable.
  info.ChangeTime.QuadPart = 0;  // 0 leaves a time as the host keeps it
  info.FileAttributes &= FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handleOf(to), FileBasicInfo, &info, sizeof info)) {
    const DWORD err = GetLastError();
    runtimeError(dosErrorForWrite(static_cast<int>(err)), "times of " + to.hostPath(),
                 errorText(err));
  }
}

}  // namespace gifscrib
