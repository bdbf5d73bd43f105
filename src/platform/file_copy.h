// Copying one open file into another on the host: the bytes, then the permissions and
// times.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "base/run_end.h"
#include "platform/file.h"

namespace gifscrib {

// Copies up to count bytes at offset of from to the same offset of to, in the kernel
// where it can. Returns the bytes copied, 0 at the end of from. A failure ends the run;
// the fault hook counts each call as one write.
std::int64_t copyFilePiece(File& from, File& to, std::int64_t offset, std::int64_t count);

// A stretch of a file that holds data, [start, end).
struct DataStretch {
  std::int64_t start;
  std::int64_t end;
};
// The first stretch of data at or after offset and below size; nullopt when only a hole
// (or nothing) is left. Where the host cannot tell holes, all of it is data.
std::optional<DataStretch> nextDataStretch(File& file, std::int64_t offset, std::int64_t size);
// Copies the first size bytes of from to the same offsets of to, then sets to's size to
// size: only the stretches that hold data are copied, so the holes of a sparse file stay
// holes. betweenPieces() is called after each piece of at most piece bytes (a signal
// check). A file that became shorter meanwhile ends the run with a disk read error.
template <typename BetweenPieces>
void copyDataStretches(File& from, File& to, std::int64_t size, std::int64_t piece,
                       BetweenPieces betweenPieces) {
  for (std::int64_t at = 0; at < size;) {
    const std::optional<DataStretch> stretch = nextDataStretch(from, at, size);
    if (!stretch) break;
    for (at = stretch->start; at < stretch->end;) {
      const std::int64_t n = copyFilePiece(from, to, at, std::min(piece, stretch->end - at));
      if (n == 0)
        runtimeError(kDiskReadError, "read " + from.hostPath(), "the file became shorter");
      at += n;
      betweenPieces();
    }
  }
  to.truncate(size);
}
// Gives to the permission bits of from for reading and writing, no wider than new files
// of this run may have (the umask); on hosts without them nothing. A failure ends the run.
void copyFilePermissions(const File& from, File& to);
// Gives to the permission bits and the access and modification times of from; call it
// after the last write. A failure ends the run.
void copyFileAttributes(const File& from, File& to);

}  // namespace gifscrib
