// Removing the 0x00 and 0x1A bytes behind the GIF trailer, and setting the GIF version in
// the signature. Both change the file in place, each complete or undone.
#pragma once
#include <cstdint>

#include "run/run.h"

namespace gifscrib {

class ChangeGuard;

// The driver's step: nothing when a text is to be embedded; otherwise the cleanup (after
// an empty line) when /c was given, then the version stamp.
void runCleanupAndStamp(Run& run);
// Cuts the trailing run of 0x00 and 0x1A bytes off the GIF file, reading it backward
// 1024 bytes at a time and never looking below offset 6. Outside embedding it notes a
// file that does not end in such bytes and closes with "Completed.". A file whose bytes
// from offset 6 on are all 0x00 or 0x1A has no trailer to keep: it is left unchanged and
// the run ends with a problem line. A change of its own.
void cleanTrailingBytes(Run& run);
// The same as part of a larger change, which can put the cut bytes back.
void cleanTrailingBytesWithin(Run& run, ChangeGuard& change);
// The offset where the trailing run of 0x00 and 0x1A bytes begins (never below 6); the
// file size when the file does not end in such a byte.
std::int64_t trailingFillerStart(File& gif);
// Writes '7' or '9' at offset 4 for /87 or /89, or notes that the file already has that
// version.
void stampVersion(Run& run);

}  // namespace gifscrib
