/*
 * Maps host errno values to the program's error codes, and ends a run by throwing RunEnd. The
 * operation matters as well as the errno: EIO is kDiskWriteError on open but kDiskReadError on
 * read.
 */
#include <cerrno>
#include <string>

#include "run_end.h"

namespace gifscrib {

void runtimeError(int code, std::string_view what, std::string_view detail) {
  // Code 5 with "A" and "b" gives "Runtime error 5: A (b)".
  throw RunEnd{code, "Runtime error " + std::to_string(code) + ": " + std::string(what) + " (" +
                         std::string(detail) + ")"};
}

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
    // EACCES, EISDIR and every other unlisted errno land here.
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
