// What both comment searches show: the header line, the progress line redrawn in place
// once per chunk, and the abort on a waiting key.
#pragma once
#include <cstdint>
#include <string_view>

#include "run.h"

namespace gifscrib {

// An empty line, the header "Searching for <what> in <gifName> (Spacebar aborts) ... ",
// and the progress position saved at the start of the row below it.
void writeSearchHeader(Run& run, std::string_view what);
// "Examining specified GIF file: p1-p2 %" at the progress position for the chunk
// first .. last of a file of fileSize bytes, each percentage right-aligned in three
// characters ("  0", " 89", "100"), then the rest of the row cleared.
void showProgress(Run& run, std::int64_t first, std::int64_t last, std::int64_t fileSize);
// Ends the progress line; with a key waiting then (it is left waiting), writes
// "Abort chosen." and ends the run.
void endSearch(Run& run);

}  // namespace gifscrib
