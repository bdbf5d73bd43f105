// Appending a new comment to the GIF file, from the quoted text or a text file, and the
// decisions that shape its bytes.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "run/run.h"

namespace gifscrib {

// Where the new comment goes relative to the trailer: over it (no /t switch), one byte
// after it (/t+) or one byte before it (/t-).
enum class Placement { overTrailer, afterTrailer, beforeTrailer };

Placement placementFor(const RunSettings& settings);

// Cleans the end of the GIF file, appends the comment (with the line breaks and tail trim
// the settings ask for) and sets the version to 89a, announcing it on the screen. Only the
// trailer (with /t- also the spare byte before it) is written over: a file that does not
// end in a trailer gets the comment and a trailer behind its last byte. A failure on the
// way puts the file back and ends the run with the run-time error report. With /t-
// on a file whose byte before the trailer ends its last block, nothing is changed and the
// run ends with a problem line.
void embedComment(Run& run);

// The offset of the first byte embedding writes in a file of cleanedSize bytes: the
// introducer, or for /t+ the 0x00 that takes the trailer's place. Never inside the
// signature.
std::int64_t embeddingStart(std::int64_t cleanedSize, Placement placement);

// The length of data once its trailing CR, LF and 0x1A bytes are left out.
std::size_t trimmedLength(std::span<const std::uint8_t> data);

// The final data as sub-blocks, each a size byte and its data: one sub-block (size 0 when
// there is no data), or for more than 255 bytes a full sub-block and one with the rest.
std::vector<std::uint8_t> finalSubBlocks(std::span<const std::uint8_t> data);

}  // namespace gifscrib
