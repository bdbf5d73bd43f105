// Following the blocks of a GIF file from its logical screen on: the global colour table,
// extensions (0x21, a label, sub-blocks), images (0x2C, the descriptor, a local colour
// table, the LZW code size, sub-blocks), single 0x00 bytes standing between blocks, and the
// trailer. The walk is handed the file's bytes piece by piece in file order and tells where
// each comment extension starts (and, when asked, every other extension and image) and
// where the blocks can no longer be followed. It reads one byte per sub-block, so it costs
// next to nothing beside reading the file.
#pragma once
#include <cstdint>
#include <span>

#include "platform/file.h"

namespace gifscrib {

enum class WalkEvent {
  needBytes,  // every byte handed over is used: go on with the bytes from position()
  comment,    // a comment extension starts at a block boundary, at offset()
  extension,  // WalkDetail::everyBlock: another extension starts at offset(), its label()
  image,      // WalkDetail::everyBlock: an image descriptor 0x2C starts at offset()
  trailer,    // the trailer 0x3B stands at offset(): the blocks end there
  strayByte,  // the byte at offset() stands where a block should start, and starts none
  cutShort,   // the block that starts at offset() runs past the end of the file
  end,        // the blocks end exactly at the end of the file
};

// What the walk stops at besides the end of the blocks.
enum class WalkDetail {
  comments,    // comment extensions only
  everyBlock,  // every extension and every image as well
};

class BlockWalk {
 public:
  // A walk over a file of fileSize bytes, from the logical screen descriptor at offset 6.
  // A file too short for the descriptor or its colour table is cut short at offset 6.
  explicit BlockWalk(std::int64_t fileSize, WalkDetail detail = WalkDetail::comments);

  // Follows the blocks up to the next event through bytes, which hold the file from offset
  // first on; first must not lie above position(), and bytes below position() are passed
  // over. After a comment (an extension, an image) the walk goes on through its sub-blocks
  // (and for an image, its descriptor and local colour table first). Once the
  // blocks end (trailer, strayByte, cutShort, end), every call returns that event again
  // until resumeAt.
  WalkEvent next(std::span<const std::uint8_t> bytes, std::int64_t first);

  std::int64_t position() const { return at_; }         // the next byte the walk reads
  std::int64_t offset() const { return eventOffset_; }  // where the last event happened
  // The label of the last comment or extension event (the byte after its 0x21).
  std::uint8_t label() const { return label_; }
  // The offset just past the last block the walk followed to its end (a terminator, or
  // the logical screen and its colour table): at an event, the block before it ended
  // there, and only single 0x00 bytes stand between.
  std::int64_t lastBlockEnd() const { return lastBlockEnd_; }

  // Takes up the walk again with a block boundary at offset (behind a block that was
  // found by other means).
  void resumeAt(std::int64_t offset);

 private:
  enum class State { screen, boundary, label, imagePacked, subBlocks, stopped };
  WalkEvent stop(WalkEvent event, std::int64_t offset);

  std::int64_t fileSize_;
  WalkDetail detail_;
  State state_ = State::screen;
  std::int64_t at_;          // the next byte to read
  std::int64_t blockStart_;  // the first byte of the block being walked
  std::int64_t eventOffset_ = 0;
  std::int64_t lastBlockEnd_ = 0;
  std::uint8_t label_ = 0;
  WalkEvent stopped_ = WalkEvent::needBytes;  // the event that ended the blocks
};

// Walks the first length bytes of gif (as if the file ended there), reading them forward
// in large pieces, and returns the event that ends the blocks: end, trailer, strayByte or
// cutShort. Read failures end the run.
WalkEvent walkBlocks(File& gif, std::int64_t length);

}  // namespace gifscrib
