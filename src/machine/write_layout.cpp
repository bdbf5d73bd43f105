#include "machine/write_layout.h"

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "gif/format.h"
#include "gif/sub_blocks.h"
#include "locate/chunk_reader.h"
#include "locate/comment_finder.h"
#include "platform/buffered_reader.h"

namespace gifscrib {
namespace {

constexpr std::size_t kWalkPiece = 256 * 1024;
constexpr std::uint8_t kApplicationLabel = 0xFF;
constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kPlainTextLabel = 0x01;
constexpr std::size_t kApplicationIdSize = 11;  // identifier and authentication code

// The searches' steps with nothing to show and no key to stop them.
class QuietSteps final : public ChunkSteps {
 public:
  void begin(std::int64_t, std::int64_t, std::int64_t) override {}
  bool goOn() override { return true; }
};

BlockKind applicationKind(std::span<const std::uint8_t> head) {
  // head: the size byte of the first sub-block and what follows it.
  if (head.size() < 1 + kApplicationIdSize || head[0] != kApplicationIdSize)
    return BlockKind::application;
  const std::string_view id(reinterpret_cast<const char*>(head.data() + 1), kApplicationIdSize);
  if (id == "XMP DataXMP") return BlockKind::xmp;
  if (id == "ICCRGBG1012") return BlockKind::icc;
  if (id == "NETSCAPE2.0" || id == "ANIMEXTS1.0") return BlockKind::loopControl;
  return BlockKind::application;
}

// The number of data bytes of the comment whose first size byte is at firstSizeByte, and
// whether it has any sub-block with data. Its chain must end inside the file.
struct CommentData {
  std::int64_t length = 0;
  std::uint8_t firstSize = 0;
};
CommentData readCommentData(File& gif, std::int64_t firstSizeByte) {
  CommentData data;
  SubBlockCursor blocks(gif, firstSizeByte);
  bool first = true;
  for (std::optional<SubBlock> b = blocks.next();; b = blocks.next()) {
    if (!b || b->data.size() < b->size) subBlocksPastEnd(gif, "a comment ran past the end");
    if (first) data.firstSize = b->size;
    first = false;
    if (b->size == 0) return data;
    data.length += b->size;
  }
}

// Whether from offset on the file holds nothing but 0x00 bytes, at most one trailer and
// 0x00/0x1A filler behind it.
bool onlyTrailerAndFillerFollow(File& gif, std::int64_t from, std::int64_t size) {
  ForwardReader in(gif, from, kWalkPiece, size, "the file became shorter");
  bool trailerSeen = false;
  for (auto piece = in.takeSome(kWalkPiece); !piece.empty(); piece = in.takeSome(kWalkPiece)) {
    for (const std::uint8_t b : piece) {
      if (b == kBlockTerminator) continue;
      if (b == kTrailer && !trailerSeen) {
        trailerSeen = true;
        continue;
      }
      if (b == kEndOfFileByte && trailerSeen) continue;
      return false;
    }
  }
  return true;
}

// The walk through the blocks, building the layout as the events come. A block's end is
// known at the next event: the walk has then followed it to its terminator.
class LayoutWalk {
 public:
  LayoutWalk(File& gif, GifLayout& layout) : gif_(gif), layout_(layout) {}

  void run() {
    BlockWalk walk(layout_.size, WalkDetail::everyBlock);
    ForwardReader in(gif_, 0, kWalkPiece, layout_.size, "the file became shorter");
    for (;;) {
      in.skipTo(walk.position());
      const std::int64_t first = in.offset();
      const std::span<const std::uint8_t> bytes = in.takeSome(kWalkPiece);
      for (;;) {
        const WalkEvent event = walk.next(bytes, first);
        if (event == WalkEvent::needBytes) break;
        if (event != WalkEvent::comment && event != WalkEvent::extension &&
            event != WalkEvent::image) {
          // A block cut short by the end of the file is no block.
          if (!(event == WalkEvent::cutShort && open_.start == walk.offset())) {
            close(walk.lastBlockEnd());
          }
          layout_.ending = event;
          layout_.endingOffset = walk.offset();
          return;
        }
        close(walk.lastBlockEnd());
        open_ = {event, walk.label(), walk.offset()};
        if (event == WalkEvent::extension && walk.label() == kApplicationLabel) {
          applicationHead(bytes, first, walk.offset());
        }
        if (event == WalkEvent::image) control_.reset();
      }
    }
  }

 private:
  struct Open {
    WalkEvent event = WalkEvent::needBytes;  // needBytes: none
    std::uint8_t label = 0;
    std::int64_t start = -1;
  };

  void applicationHead(std::span<const std::uint8_t> bytes, std::int64_t first,
                       std::int64_t start) {
    const std::int64_t at = start + 2;
    const std::int64_t have = first + static_cast<std::int64_t>(bytes.size()) - at;
    if (at >= first && have >= static_cast<std::int64_t>(head_.size())) {
      std::memcpy(head_.data(), bytes.data() + (at - first), head_.size());
      headLength_ = head_.size();
    } else {
      headLength_ = gif_.readAt(at, head_);
    }
  }

  void close(std::int64_t end) {
    const Open open = open_;
    open_ = {};
    const ByteRange block{open.start, end - open.start};
    if (open.event == WalkEvent::comment) {
      const CommentData data = readCommentData(gif_, open.start + 2);
      // 21 FE 00 followed by anything but a second 0x00 is no comment to the searches.
      const bool numbered =
          data.firstSize != 0 || (end < layout_.size && gif_.readByteAt(end) == kBlockTerminator);
      if (numbered) {
        // The empty form 21 FE 00 00 is one block to the searches, its second 0x00 the
        // terminator; it goes whole.
        const ByteRange whole =
            data.firstSize == 0 ? ByteRange{block.offset, block.length + 1} : block;
        layout_.comments.push_back({whole, data.length, CommentPlace::atBoundary, true});
      } else {
        layout_.blocks.push_back({BlockKind::bareComment, block, {}});
      }
    } else if (open.event == WalkEvent::extension) {
      switch (open.label) {
        case kApplicationLabel: {
          const auto head = std::span<const std::uint8_t>(head_).first(headLength_);
          layout_.blocks.push_back({applicationKind(head), block, {}});
          break;
        }
        case kGraphicControlLabel: control_ = block; break;
        case kPlainTextLabel:
          layout_.blocks.push_back({BlockKind::plainText, block, control_.value_or(ByteRange{})});
          control_.reset();
          break;
        default: break;
      }
    }
  }

  File& gif_;
  GifLayout& layout_;
  Open open_;
  std::optional<ByteRange> control_;  // the graphic control waiting for its block
  std::array<std::uint8_t, 1 + kApplicationIdSize> head_{};
  std::size_t headLength_ = 0;
};

// The comments from offset `from` on, found as the listing finds them where the blocks
// end before the file does.
void addCommentsBeyond(File& gif, GifLayout& layout, std::int64_t from, CommentPlace place) {
  ChunkReader reader(gif, layout.size);
  QuietSteps steps;
  std::vector<ByteRange> found;
  searchComments(
      reader, std::numeric_limits<std::size_t>::max(),
      [&](const CommentSpot& spot) {
        if (spot.startOffset >= from) {
          found.push_back({spot.startOffset, spot.endOffset + 1 - spot.startOffset});
        }
      },
      steps);
  for (const ByteRange& block : found) {
    const CommentData data = readCommentData(gif, block.offset + 2);
    const bool removable = place == CommentPlace::behindTrailer ||
                           onlyTrailerAndFillerFollow(gif, block.end(), layout.size);
    layout.comments.push_back({block, data.length, place, removable});
  }
}

}  // namespace

GifLayout readLayout(File& gif, std::int64_t size) {
  GifLayout layout;
  layout.size = size;
  LayoutWalk(gif, layout).run();
  switch (layout.ending) {
    case WalkEvent::trailer:
      if (layout.endingOffset + 1 < size) {
        addCommentsBeyond(gif, layout, layout.endingOffset + 1, CommentPlace::behindTrailer);
      }
      break;
    case WalkEvent::strayByte:
    case WalkEvent::cutShort:
      addCommentsBeyond(gif, layout, layout.endingOffset, CommentPlace::damaged);
      break;
    default: break;
  }
  return layout;
}

}  // namespace gifscrib
