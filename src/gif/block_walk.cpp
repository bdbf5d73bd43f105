#include "gif/block_walk.h"

#include <algorithm>
#include <cstring>

#include "gif/format.h"
#include "platform/buffered_reader.h"

namespace gifscrib {
namespace {

// The first byte at or after p that is not 0x00, or end; eight bytes at a time, so that a
// long run of padding between blocks costs little.
const std::uint8_t* pastZeros(const std::uint8_t* p, const std::uint8_t* end) {
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (word != 0) break;
    p += 8;
  }
  while (p < end && *p == 0) ++p;
  return p;
}

constexpr std::size_t kWalkPiece = 256 * 1024;

}  // namespace

BlockWalk::BlockWalk(std::int64_t fileSize, WalkDetail detail)
    : fileSize_(fileSize), detail_(detail), at_(kPackedFieldsOffset), blockStart_(kSignatureSize) {}

void BlockWalk::resumeAt(std::int64_t offset) {
  state_ = State::boundary;
  at_ = offset;
  blockStart_ = offset;
  lastBlockEnd_ = offset;
}

WalkEvent BlockWalk::stop(WalkEvent event, std::int64_t offset) {
  state_ = State::stopped;
  stopped_ = event;
  eventOffset_ = offset;
  return event;
}

WalkEvent BlockWalk::next(std::span<const std::uint8_t> bytes, std::int64_t first) {
  const std::int64_t limit = first + static_cast<std::int64_t>(bytes.size());
  const std::uint8_t* const base = bytes.data();
  for (;;) {
    if (state_ == State::stopped) return stopped_;
    if (at_ >= fileSize_) {
      // Only between blocks may the file end; anywhere else the block is cut short.
      if (state_ == State::boundary && at_ == fileSize_) return stop(WalkEvent::end, at_);
      return stop(WalkEvent::cutShort, blockStart_);
    }
    if (at_ >= limit) return WalkEvent::needBytes;
    const std::uint8_t b = base[at_ - first];
    switch (state_) {
      case State::screen:
        at_ = kScreenDescriptorEnd + colourTableSize(b);
        lastBlockEnd_ = at_;
        state_ = State::boundary;
        break;
      case State::boundary:
        blockStart_ = at_;
        switch (b) {
          case kExtensionIntroducer:
            at_ += 1;
            state_ = State::label;
            break;
          case kImageSeparator:
            at_ += kImagePackedFieldsOffset;
            state_ = State::imagePacked;
            if (detail_ == WalkDetail::everyBlock) {
              eventOffset_ = blockStart_;
              return WalkEvent::image;
            }
            break;
          case kBlockTerminator: {
            // Single 0x00 bytes between blocks are passed over, a run of them at once.
            const std::uint8_t* end = base + (std::min(limit, fileSize_) - first);
            at_ = first + (pastZeros(base + (at_ - first), end) - base);
            break;
          }
          case kTrailer: return stop(WalkEvent::trailer, at_);
          default: return stop(WalkEvent::strayByte, at_);
        }
        break;
      case State::label:
        at_ += 1;
        state_ = State::subBlocks;
        label_ = b;
        if (b == kCommentLabel) {
          eventOffset_ = blockStart_;
          return WalkEvent::comment;
        }
        if (detail_ == WalkDetail::everyBlock) {
          eventOffset_ = blockStart_;
          return WalkEvent::extension;
        }
        break;
      case State::imagePacked:
        // Past the descriptor and its colour table to the LZW code size, then one more.
        at_ += 1 + colourTableSize(b) + 1;
        state_ = State::subBlocks;
        break;
      case State::subBlocks: {
        // The hot loop: hop from size byte to size byte within the bytes at hand.
        std::int64_t p = at_;
        std::uint8_t size = b;
        // Image data is mostly sub-blocks of one size: eight of them are passed over at a
        // time when their size bytes agree, loaded side by side rather than each after the
        // one before it (the walk then keeps up with reading the file).
        if (size != 0) {
          const std::int64_t step = 1 + size;
          const std::int64_t bound = std::min(limit, fileSize_) - 8 * step;
          while (p < bound) {
            const std::uint8_t* q = base + (p - first);
            const bool same = (q[step] == size) & (q[2 * step] == size) & (q[3 * step] == size) &
                              (q[4 * step] == size) & (q[5 * step] == size) &
                              (q[6 * step] == size) & (q[7 * step] == size) & (q[8 * step] == size);
            if (!same) break;
            p += 8 * step;
          }
        }
        while (size != 0) {
          p += 1 + size;
          if (p >= limit || p >= fileSize_) break;
          size = base[p - first];
        }
        at_ = p;
        if (size == 0 && p < limit && p < fileSize_) {
          at_ = p + 1;
          lastBlockEnd_ = at_;
          state_ = State::boundary;
        }
        break;
      }
      case State::stopped: break;
    }
  }
}

WalkEvent walkBlocks(File& gif, std::int64_t length) {
  BlockWalk walk(length);
  ForwardReader in(gif, 0, kWalkPiece, length, "the file ended before its size");
  for (;;) {
    // The piece starts where the walk goes on, so a hop past it skips reading.
    in.skipTo(walk.position());
    const std::int64_t first = in.offset();
    const std::span<const std::uint8_t> bytes = in.takeSome(kWalkPiece);
    WalkEvent event;
    while ((event = walk.next(bytes, first)) == WalkEvent::comment) {
    }
    if (event != WalkEvent::needBytes) return event;
  }
}

}  // namespace gifscrib
