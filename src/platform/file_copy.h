// Copying one open file into another on the host: the bytes, then the permissions and
// times.
#pragma once
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace gifscrib {

// Copies up to count bytes at offset of from to the same offset of to, in the kernel
// where it can. Returns the bytes copied, 0 at the end of from. A failure ends the run;
// the fault hook counts each call as one write.
std::int64_t copyFilePiece(File& from, File& to, std::int64_t offset, std::int64_t count);

// Gives to the permission bits and the access and modification times of from; call it
// after the last write. A failure ends the run.
void copyFileAttributes(const File& from, File& to);

}  // namespace gifscrib
