#include "platform/input.h"

#include <io.h>
#include <windows.h>

namespace gifscrib {

// Standard input that is not a console: a pipe (asked how much is waiting), a file (always
// ready until its end) or a device such as NUL (ends at once).
int readInputByte(int fd, bool wait) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return kInputEnded;
  if (!wait && GetFileType(h) == FILE_TYPE_PIPE) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(h, nullptr, 0, nullptr, &waiting, nullptr)) {
      // A pipe that cannot be asked is read when a key is waited for.
      return GetLastError() == ERROR_BROKEN_PIPE ? kInputEnded : kInputNotReady;
    }
    if (waiting == 0) return kInputNotReady;
  }
  unsigned char byte = 0;
  DWORD got = 0;
  if (!ReadFile(h, &byte, 1, &got, nullptr) || got != 1) return kInputEnded;
  return byte;
}

}  // namespace gifscrib
