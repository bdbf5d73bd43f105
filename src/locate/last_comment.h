// The search for the last comment of the GIF file (the last of the list that the search
// for all comments numbers), and the test of what follows that comment.
#pragma once
#include <cstdint>

#include "run/run.h"

namespace gifscrib {

// Fills run.lastComment (all zero when the file has none, after saying so), writing the
// search's header and progress line; ends the run on an abort key or an abnormal end.
void findLastComment(Run& run);

// Searches the whole GIF file from offset 6 up in chunks, showing the progress, and
// returns the offset of the last comment (0 = none), its blank flag and end offset stored
// in run.lastComment. Ends the run when a key is waiting after the search.
std::int64_t searchLastComment(Run& run);

// Sets beforeTrailer of run.lastComment: 1 when after its terminator the file holds only
// 0x00 bytes, the trailer 0x3B, then only 0x00 and 0x1A bytes. Ends the run through
// reportAbnormalEnd when nothing but 0x00 bytes, or 0x00 bytes and one last stray byte,
// follow the comment.
void checkTrail(Run& run);

// "PROBLEM: The specified GIF file terminates abnormally." over the progress line; ends
// the run.
[[noreturn]] void reportAbnormalEnd(Run& run);

}  // namespace gifscrib
