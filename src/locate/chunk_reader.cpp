#include "locate/chunk_reader.h"

#include <algorithm>
#include <string>

#include "platform/read_advice.h"
#include "run_end.h"

namespace gifscrib {
namespace {

// A whole number of chunks, so that the chunks of a search never straddle two blocks.
// Reads of about 120 KiB stay within the processor's caches; larger ones copy slower.
constexpr std::int64_t kBlockSize = 12 * kChunkSize;
// The host reads ahead only upward, so a backward search asks for the range below it in
// windows of this size, the next one when less than half of the last is left.
constexpr std::int64_t kBackwardAdvice = 32 * kBlockSize;

}  // namespace

ChunkReader::ChunkReader(File& file, std::int64_t fileSize, ReadDirection direction)
    : file_(file), fileSize_(fileSize), direction_(direction) {
  if (direction_ == ReadDirection::forward) adviseSequentialReading(file_);
}

std::span<const std::uint8_t> ChunkReader::bytes(std::int64_t first, std::int64_t last) {
  if (first < blockStart_ || last >= blockStart_ + blockLength_) load(first, last);
  return std::span<const std::uint8_t>(block_).subspan(
      static_cast<std::size_t>(first - blockStart_), static_cast<std::size_t>(last - first + 1));
}

void ChunkReader::load(std::int64_t first, std::int64_t last) {
  std::int64_t start;
  std::int64_t end;  // one past the block's last byte
  if (direction_ == ReadDirection::forward) {
    start = first;
    end = std::min(fileSize_, std::max(first + kBlockSize, last + 1));
  } else {
    end = last + 1;
    start = std::max<std::int64_t>(0, std::min(end - kBlockSize, first));
  }
  block_.resize(static_cast<std::size_t>(std::max(kBlockSize, end - start)));
  const std::size_t wanted = static_cast<std::size_t>(end - start);
  const std::size_t got = file_.readAt(start, std::span(block_.data(), wanted));
  if (got != wanted) {
    runtimeError(kDiskReadError, "read " + file_.hostPath(), "the file ended before its size");
  }
  blockStart_ = start;
  blockLength_ = end - start;
  if (direction_ == ReadDirection::backward) {
    if (advisedFrom_ < 0) advisedFrom_ = start;
    if (advisedFrom_ > 0 && start - advisedFrom_ <= kBackwardAdvice / 2) {
      const std::int64_t from = std::max<std::int64_t>(0, advisedFrom_ - kBackwardAdvice);
      adviseWillRead(file_, from, advisedFrom_ - from);
      advisedFrom_ = from;
    }
  }
}

}  // namespace gifscrib
