/*
 * Sorts Win32 error codes into DOS run-time numbers, separately for open, read and write, with a
 * fallback in each for unlisted codes.
 */
#include "platform/dos_errors.h"

#include <windows.h>

#include "base/run_end.h"

namespace gifscrib {

int dosErrorForOpen(int hostError) {
  // The error codes are DWORD values passed as int; the cast turns them back before they are
  // compared.
  switch (static_cast<DWORD>(hostError)) {
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE: return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return kTooManyOpenFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_WRITE_FAULT: return kDiskWriteError;
    default: return kAccessDenied;
  }
}

int dosErrorForRead(int hostError) {
  return static_cast<DWORD>(hostError) == ERROR_INVALID_HANDLE ? kFileNotOpen : kDiskReadError;
}

int dosErrorForWrite(int hostError) {
  switch (static_cast<DWORD>(hostError)) {
    case ERROR_INVALID_HANDLE: return kFileNotOpen;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    // A file another program holds open unshared counts as access denied here; for an open the
    // default gives the same number.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return kAccessDenied;
    default: return kDiskWriteError;
  }
}

}  // namespace gifscrib
