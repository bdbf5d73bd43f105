#include "platform/dos_errors.h"

#include <cerrno>

#include "base/run_end.h"

namespace gifscrib {

int dosErrorForOpen(int hostErrno) {
  switch (hostErrno) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EIO: return kDiskWriteError;
    default: return kAccessDenied;
  }
}

int dosErrorForRead(int hostErrno) { return hostErrno == EBADF ? kFileNotOpen : kDiskReadError; }

int dosErrorForWrite(int hostErrno) {
  switch (hostErrno) {
    case EBADF: return kFileNotOpen;
    case EACCES:
    case EPERM:
    case EROFS: return kAccessDenied;
    default: return kDiskWriteError;
  }
}

}  // namespace gifscrib
