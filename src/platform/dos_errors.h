// How host failures map to the DOS run-time error numbers that a run-time error report
// and the exit code carry.
#pragma once

namespace gifscrib {

// Maps a host error (errno on POSIX, GetLastError() on Windows) to the DOS run-time
// number for a failed open, read or write.
int dosErrorForOpen(int hostError);
int dosErrorForRead(int hostError);
int dosErrorForWrite(int hostError);

}  // namespace gifscrib
