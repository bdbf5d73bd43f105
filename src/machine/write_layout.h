// What a machine write needs to know of a GIF file before it changes it: every comment in
// the numbering the listing and the views use, where each stands (at a block boundary,
// behind the trailer, or where the blocks could not be followed), the application and
// plain-text extensions a strip may take out, and where the blocks end. One forward walk
// through the file; where the blocks end before the file does, the comment search goes
// over the rest as the listing's does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gif/block_walk.h"
#include "platform/file.h"

namespace gifscrib {

struct ByteRange {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::int64_t end() const { return offset + length; }
  bool operator==(const ByteRange&) const = default;
};

enum class CommentPlace {
  atBoundary,     // where the blocks, followed from the logical screen, put it
  behindTrailer,  // found by the pair rule behind the trailer
  damaged,        // found by the pair rule where the blocks could not be followed
};

struct LaidComment {
  ByteRange block;          // from its 0x21 to its terminator, inclusive
  std::int64_t dataLength;  // the bytes of its data sub-blocks
  CommentPlace place;
  // Whether taking it out cannot touch image data: always but for a damaged one, which
  // may lie inside an image's data; that one only when nothing but 0x00 bytes, the
  // trailer and 0x00/0x1A filler follow it.
  bool removable;
};

enum class BlockKind {
  xmp,          // application extension "XMP DataXMP"
  icc,          // application extension "ICCRGBG1012"
  loopControl,  // application extension "NETSCAPE2.0" or "ANIMEXTS1.0"
  application,  // any other application extension
  plainText,
  bareComment,  // a comment extension without data that the numbering passes over
};

struct LaidBlock {
  BlockKind kind;
  ByteRange block;
  // For a plain-text extension: the graphic-control extension that governs it (length 0
  // when none does). Taken out with it, so it cannot govern the next image instead.
  ByteRange control;
};

struct GifLayout {
  std::int64_t size = 0;
  WalkEvent ending = WalkEvent::end;  // trailer, end, strayByte or cutShort
  std::int64_t endingOffset = 0;      // the trailer, the stray byte, the block cut short
  std::vector<LaidComment> comments;  // comment n is comments[n - 1]
  std::vector<LaidBlock> blocks;      // in file order; only the kinds above
  bool hasTrailer() const { return ending == WalkEvent::trailer; }
};

// Reads the layout of the first size bytes of gif. Read failures end the run.
GifLayout readLayout(File& gif, std::int64_t size);

}  // namespace gifscrib
