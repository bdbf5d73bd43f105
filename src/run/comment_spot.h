// Where comments lie in the GIF file: one record per comment, and the numbered table
// that the search for all comments fills. Offsets are 64-bit so files past 4 GiB work.
#pragma once
#include <array>
#include <cstdint>

namespace gifscrib {

struct CommentSpot {
  std::uint8_t blank = 0;          // 1: every data byte is in the blank set
  std::int64_t endOffset = 0;      // offset of the block terminator 0x00
  std::int64_t startOffset = 0;    // offset of the introducer 0x21; 0 = no comment
  std::uint8_t beforeTrailer = 0;  // 1: only 0x00s, the trailer and 0x00/0x1A bytes follow
  // 1: found by its 0x21 0xFE inside a block cut short by the end of the file, whose bytes
  // (image data, as a rule) run to the end of the file around it
  std::uint8_t inCutBlock = 0;
};

// Comment 1 is nearest the start of the file. commentsFound is 0..10, where 10 stands
// for "more than nine" (the search stops at the tenth).
struct CommentTable {
  std::array<CommentSpot, 11> spots{};  // entries 1..10 used; index 0 unused
  std::uint8_t commentsFound = 0;
};

}  // namespace gifscrib
