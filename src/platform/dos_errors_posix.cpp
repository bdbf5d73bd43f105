/*
 * Sorts errno values into DOS run-time numbers by the operation that failed. Each mapping has a
 * fallback, so an unlisted error still gets a number.
 */
#include "platform/dos_errors.h"

#include <cerrno>

#include "base/run_end.h"

namespace gifscrib {

int dosErrorForOpen(int hostError) {
  switch (hostError) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EIO: return kDiskWriteError;
    // EACCES and EISDIR, among others, end up here.
    default: return kAccessDenied;
  }
}

int dosErrorForRead(int hostError) { return hostError == EBADF ? kFileNotOpen : kDiskReadError; }

int dosErrorForWrite(int hostError) {
  switch (hostError) {
    case EBADF: return kFileNotOpen;
    case EACCES:
    case EPERM:
    case EROFS: return kAccessDenied;
    default: return kDiskWriteError;
  }
}

}  // namespace gifscrib
