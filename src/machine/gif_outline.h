// The outline of a GIF file's blocks for its record: how many images (frames) it holds,
// which extensions, where each comment extension stands among the frames, and where the
// blocks end (the trailer, a stray byte, a block cut short, or the end of the file). It is
// the block walk of the searches, asked for every block, so a comment the searches find at
// a block boundary is one the outline saw there. The file's bytes are handed over piece by
// piece in file order, as to the block walk.
#pragma once
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "gif/block_walk.h"
#include "locate/chunk_reader.h"

namespace gifscrib {

enum class OutlineEnd {
  walking,    // the blocks go on beyond the bytes handed over
  trailer,    // at endOffset()
  strayByte,  // the byte at endOffset() starts no block
  cutShort,   // the block that starts at endOffset() runs past the end of the file
  end,        // the blocks end at the end of the file, without a trailer
};

class GifOutline {
 public:
  // At most this many application identifiers are kept (every one is counted).
  static constexpr std::size_t kMostApplicationIds = 1024;

  // The outline of the file the reader reads, whose application identifiers are read
  // through it.
  explicit GifOutline(ChunkReader& reader);

  // Follows the blocks through bytes, which hold the file from offset first on. Pieces
  // come in file order; bytes below position() are passed over.
  void feed(std::span<const std::uint8_t> bytes, std::int64_t first);
  std::int64_t position() const { return walk_.position(); }

  OutlineEnd end() const { return end_; }
  std::int64_t endOffset() const { return endOffset_; }
  std::int64_t frames() const { return frames_; }
  std::int64_t graphicControls() const { return graphicControls_; }
  std::int64_t plainTexts() const { return plainTexts_; }
  std::int64_t applications() const { return applications_; }
  // The identifiers (with their authentication codes, "NETSCAPE2.0") in file order.
  const std::vector<std::string>& applicationIds() const { return applicationIds_; }

  // Where the comment whose 0x21 stands at offset lies, asked for in file order for the
  // comments the searches found: at a block boundary the outline walked (then framesBefore
  // is the number of images before it), or elsewhere. Offsets asked for must have been
  // handed over.
  struct CommentPlace {
    bool atBoundary = false;
    std::int64_t framesBefore = 0;
  };
  CommentPlace placeOf(std::int64_t commentOffset);

 private:
  void stop(OutlineEnd how);
  void noteApplication();

  ChunkReader& reader_;
  BlockWalk walk_;
  OutlineEnd end_ = OutlineEnd::walking;
  std::int64_t endOffset_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t graphicControls_ = 0;
  std::int64_t plainTexts_ = 0;
  std::int64_t applications_ = 0;
  std::vector<std::string> applicationIds_;
  struct Landmark {
    std::int64_t offset;
    std::int64_t framesBefore;
  };
  std::deque<Landmark> comments_;  // comments at boundaries not yet asked for
};

}  // namespace gifscrib
