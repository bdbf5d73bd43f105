#include "machine/gif_outline.h"

#include <algorithm>

#include "gif/format.h"

namespace gifscrib {
namespace {

constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kPlainTextLabel = 0x01;
constexpr std::uint8_t kApplicationLabel = 0xFF;

}  // namespace

GifOutline::GifOutline(std::int64_t fileSize)
    : fileSize_(fileSize), at_(kPackedFieldsOffset), blockStart_(kSignatureSize) {}

void GifOutline::stop(OutlineEnd how, std::int64_t offset) {
  state_ = State::stopped;
  end_ = how;
  endOffset_ = offset;
}

void GifOutline::feed(std::span<const std::uint8_t> bytes, std::int64_t first) {
  const std::int64_t limit = std::min(fileSize_, first + static_cast<std::int64_t>(bytes.size()));
  const std::uint8_t* const base = bytes.data();
  for (;;) {
    if (state_ == State::stopped) return;
    if (at_ >= fileSize_) {
      if (state_ == State::boundary && at_ == fileSize_) {
        stop(OutlineEnd::end, at_);
      } else {
        stop(OutlineEnd::cutShort, blockStart_);
      }
      return;
    }
    if (at_ >= limit || at_ < first) return;
    const std::uint8_t b = base[at_ - first];
    switch (state_) {
      case State::screen:
        at_ = kScreenDescriptorEnd + colourTableSize(b);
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
            ++frames_;
            at_ += kImagePackedFieldsOffset;
            state_ = State::imagePacked;
            break;
          case kBlockTerminator: at_ += 1; break;
          case kTrailer: stop(OutlineEnd::trailer, at_); return;
          default: stop(OutlineEnd::strayByte, at_); return;
        }
        break;
      case State::label:
        at_ += 1;
        state_ = State::subBlocks;
        if (b == kCommentLabel) {
          comments_.push_back({blockStart_, frames_});
        } else if (b == kGraphicControlLabel) {
          ++graphicControls_;
        } else if (b == kPlainTextLabel) {
          ++plainTexts_;
        } else if (b == kApplicationLabel) {
          ++applications_;
          state_ = State::appSize;
        }
        break;
      case State::imagePacked:
        at_ += 1 + colourTableSize(b) + 1;
        state_ = State::subBlocks;
        break;
      case State::appSize:
        // The first sub-block holds the identifier and its authentication code.
        pendingId_.clear();
        idLength_ = b;
        if (b == 0) {
          at_ += 1;
          state_ = State::boundary;
          if (applicationIds_.size() < kMostApplicationIds) applicationIds_.emplace_back();
        } else {
          at_ += 1;
          state_ = State::appId;
        }
        break;
      case State::appId: {
        const std::int64_t want = static_cast<std::int64_t>(idLength_ - pendingId_.size());
        const std::int64_t have = std::min(want, limit - at_);
        pendingId_.append(reinterpret_cast<const char*>(base + (at_ - first)),
                          static_cast<std::size_t>(have));
        at_ += have;
        if (pendingId_.size() == idLength_) {
          if (applicationIds_.size() < kMostApplicationIds) {
            applicationIds_.push_back(pendingId_);
          }
          state_ = State::subBlocks;
        }
        break;
      }
      case State::subBlocks: {
        std::int64_t p = at_;
        std::uint8_t size = b;
        while (size != 0) {
          p += 1 + size;
          if (p >= limit) break;
          size = base[p - first];
        }
        at_ = p;
        if (size == 0 && p < limit) {
          at_ = p + 1;
          state_ = State::boundary;
        }
        break;
      }
      case State::stopped: return;
    }
  }
}

GifOutline::CommentPlace GifOutline::placeOf(std::int64_t commentOffset) {
  while (!comments_.empty() && comments_.front().offset < commentOffset) comments_.pop_front();
  if (comments_.empty() || comments_.front().offset != commentOffset) return {};
  const CommentPlace place{true, comments_.front().framesBefore};
  comments_.pop_front();
  return place;
}

}  // namespace gifscrib
