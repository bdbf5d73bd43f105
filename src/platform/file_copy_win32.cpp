/*
 * Copies through a buffer in user space and treats the whole file as data, so a copy driven by
 * nextDataStretch also writes out the zeros of a sparse source. Attributes and times travel
 * together in one FILE_BASIC_INFO, read from the source, trimmed and set on the target.
 */
#include "platform/file_copy.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/run_end.h"
#include "platform/dos_errors.h"
#include "platform/fault_injection.h"
#include "platform/handle_win32.h"
#include "platform/text_win32.h"
#include "platform/write_all.h"

namespace gifscrib {

std::int64_t copyFilePiece(File& from, File& to, std::int64_t offset, std::int64_t count) {
  if (!from.isOpen() || !to.isOpen())
    runtimeError(kFileNotOpen, "copy to " + to.hostPath(), "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "write " + to.hostPath(), "injected fault");
  // The clamp bounds memory to 1 MiB and keeps a negative count from turning into a huge size in
  // the cast; larger counts are copied short and the caller goes on from there.
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, 1 << 20)));
  const std::size_t got = from.readAt(offset, buffer);
  const int err = writeAllAt(to.descriptor(), offset, std::span(buffer).first(got));
  // Tested first because this value is not a Windows error code that errorText could put into
  // words.
  if (err == kNothingWritten)
    runtimeError(kDiskWriteError, "copy to " + to.hostPath(), "nothing written");
  if (err != 0) {
    runtimeError(dosErrorForWrite(err), "copy to " + to.hostPath(),
                 errorText(static_cast<DWORD>(err)));
  }
  return static_cast<std::int64_t>(got);
}

std::optional<DataStretch> nextDataStretch(File&, std::int64_t offset, std::int64_t size) {
  if (offset >= size) return std::nullopt;
  return DataStretch{offset, size};
}

// Windows has no permission bits beyond read-only, and a new file is writable.
void copyFilePermissions(const File&, File&) {}

void copyFileAttributes(const File& from, File& to) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handleOf(from), FileBasicInfo, &info, sizeof info)) {
    // Fetched before the message strings are built, as calls made meanwhile could overwrite it.
    const DWORD err = GetLastError();
    runtimeError(kDiskReadError, "status of " + from.hostPath(), errorText(err));
  }
  // The times and the archive, hidden and system bits; the copy stays writable.
  info.ChangeTime.QuadPart = 0;  // 0 leaves a time as the host keeps it
  info.FileAttributes &= FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  // A 0 here would mean "leave the attributes alone", and the target would keep bits the source
  // lacks. A source that is only read-only (0x1) is masked to 0 and so becomes NORMAL.
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handleOf(to), FileBasicInfo, &info, sizeof info)) {
    const DWORD err = GetLastError();
    runtimeError(dosErrorForWrite(static_cast<int>(err)), "times of " + to.hostPath(),
                 errorText(err));
  }
}

}  // namespace gifscrib
