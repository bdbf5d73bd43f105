/*
 * Serves a walk through a File from one buffer, so that many small steps need few reads. The
 * forward reader keeps a window: start_ is the file offset of buffer_[0], and the bytes from at_
 * up to length_ are still to be given. Its spans point into the buffer, which a later refill
 * overwrites. The backward reader replaces its buffer's contents with each piece.
 */
#include "platform/buffered_reader.h"

#include <algorithm>
#include <cstring>

#include "base/run_end.h"

namespace gifscrib {

ForwardReader::ForwardReader(File& file, std::int64_t offset, std::size_t bufferSize,
                             std::int64_t limit, std::string_view shortfall)
    : file_(file), limit_(limit), shortfall_(shortfall), start_(offset), buffer_(bufferSize) {}

// With a buffer of 8 bytes, all held, at_ 6 and a count of 4, the last 2 move to the front, start_
// grows by 6 and up to 6 new bytes are read behind them.
void ForwardReader::fill(std::size_t count) {
  if (length_ - at_ >= count || ended_) return;
  // What is left moves to the front; the read goes on behind it.
  std::memmove(buffer_.data(), buffer_.data() + at_, length_ - at_);
  start_ += static_cast<std::int64_t>(at_);
  length_ -= at_;
  at_ = 0;
  while (length_ < count && length_ < buffer_.size() && !ended_) {
    const std::int64_t next = start_ + static_cast<std::int64_t>(length_);
    if (next >= limit_) {
      ended_ = true;
      break;
    }
    const auto room = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(buffer_.size() - length_), limit_ - next));
    const std::size_t got = file_.readAt(next, std::span(buffer_).subspan(length_, room));
    length_ += got;
    if (got < room) {  // File reads are short only at the end
      if (!shortfall_.empty()) runtimeError(kDiskReadError, "read " + file_.hostPath(), shortfall_);
      ended_ = true;
    }
  }
}

std::optional<std::uint8_t> ForwardReader::peek(std::size_t ahead) {
  fill(ahead + 1);
  if (length_ - at_ <= ahead) return std::nullopt;
  return buffer_[at_ + ahead];
}

std::span<const std::uint8_t> ForwardReader::take(std::size_t count) {
  count = std::min(count, buffer_.size());
  fill(count);
  const std::size_t n = std::min(count, length_ - at_);
  const std::span<const std::uint8_t> bytes(buffer_.data() + at_, n);
  at_ += n;
  return bytes;
}

std::span<const std::uint8_t> ForwardReader::takeSome(std::size_t count) {
  // Only an empty window is refilled; the count is then capped to what is held, so take reads
  // nothing more.
  if (at_ == length_) fill(1);
  return take(std::min(count, length_ - at_));
}

void ForwardReader::skipTo(std::int64_t offset) {
  const std::int64_t ahead = offset - this->offset();
  if (ahead <= 0) return;
  if (ahead <= static_cast<std::int64_t>(length_ - at_)) {
    at_ += static_cast<std::size_t>(ahead);
    return;
  }
  start_ = offset;
  at_ = length_ = 0;
  // The end has to be found afresh from the new place; at or past limit_, the next fill sets this
  // again.
  ended_ = false;
}

BackwardReader::BackwardReader(File& file, std::int64_t end, std::int64_t floor,
                               std::size_t pieceSize)
    : file_(file), end_(end), floor_(floor), buffer_(pieceSize) {}

std::span<const std::uint8_t> BackwardReader::previous() {
  if (end_ <= floor_) return {};
  // From end 10 to floor 0 in pieces of 4, the starts are 6, 2 and 0, the last piece holding 2
  // bytes.
  const std::int64_t start = std::max(floor_, end_ - static_cast<std::int64_t>(buffer_.size()));
  const auto n = static_cast<std::size_t>(end_ - start);
  if (file_.readAt(start, std::span(buffer_.data(), n)) != n) {
    runtimeError(kDiskReadError, "read " + file_.hostPath(), "the file ended before its size");
  }
  end_ = start;
  return std::span<const std::uint8_t>(buffer_.data(), n);
}

}  // namespace gifscrib
