/*
 * Turns the events of the block walk into counts, an end state and a queue of comment places. feed
 * runs the walk until it needs more bytes or meets an end; after that the outline is frozen and
 * further pieces are ignored. placeOf empties the queue from its front, which is why its offsets
 * must rise from call to call.
 */
#include "machine/gif_outline.h"

#include <algorithm>
#include <array>

#include "gif/format.h"

namespace gifscrib {
namespace {

constexpr std::uint8_t kGraphicControlLabel = 0xF9;
constexpr std::uint8_t kPlainTextLabel = 0x01;
constexpr std::uint8_t kApplicationLabel = 0xFF;

}  // namespace

GifOutline::GifOutline(ChunkReader& reader)
    : reader_(reader), walk_(reader.fileSize(), WalkDetail::everyBlock) {}

void GifOutline::stop(OutlineEnd how) {
  end_ = how;
  endOffset_ = walk_.offset();
}

// The identifier and authentication code are the data of the extension's first
// sub-block, right behind its size byte (two bytes past the introducer).
void GifOutline::noteApplication() {
  ++applications_;
  if (applicationIds_.size() >= kMostApplicationIds) return;
  const std::int64_t sizeByte = walk_.offset() + 2;
  std::array<std::uint8_t, 256> id{};
  // A size byte that cannot be had still adds an empty identifier, so entries keep matching the
  // extensions in file order.
  if (sizeByte >= reader_.fileSize() || reader_.readAt(sizeByte, std::span(id.data(), 1)) != 1) {
    applicationIds_.emplace_back();
    return;
  }
  // The size byte is at most 255, so the data fits the array. Near the end of the file the length
  // is cut: with 11 at offset 95 of 100 bytes, 4 are read.
  const std::int64_t length = std::min<std::int64_t>(id[0], reader_.fileSize() - sizeByte - 1);
  const std::size_t n =
      reader_.readAt(sizeByte + 1, std::span(id.data(), static_cast<std::size_t>(length)));
  applicationIds_.emplace_back(reinterpret_cast<const char*>(id.data()), n);
}

void GifOutline::feed(std::span<const std::uint8_t> bytes, std::int64_t first) {
  if (end_ != OutlineEnd::walking) return;
  for (;;) {
    switch (walk_.next(bytes, first)) {
      case WalkEvent::needBytes: return;
      case WalkEvent::comment: comments_.push_back({walk_.offset(), frames_}); break;
      case WalkEvent::image: ++frames_; break;
      case WalkEvent::extension:
        if (walk_.label() == kGraphicControlLabel) ++graphicControls_;
        if (walk_.label() == kPlainTextLabel) ++plainTexts_;
        if (walk_.label() == kApplicationLabel) noteApplication();
        break;
      case WalkEvent::trailer: stop(OutlineEnd::trailer); return;
      case WalkEvent::strayByte: stop(OutlineEnd::strayByte); return;
      case WalkEvent::cutShort: stop(OutlineEnd::cutShort); return;
      case WalkEvent::end: stop(OutlineEnd::end); return;
    }
  }
}

GifOutline::CommentPlace GifOutline::placeOf(std::int64_t commentOffset) {
  while (!comments_.empty() && comments_.front().offset < commentOffset) comments_.pop_front();
  // A later landmark stays queued: with 50 and 90 held, asking for 70 drops 50 and keeps 90.
  if (comments_.empty() || comments_.front().offset != commentOffset) return {};
  const CommentPlace place{true, comments_.front().framesBefore};
  comments_.pop_front();
  return place;
}

}  // namespace gifscrib
