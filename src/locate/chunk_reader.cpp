#include "locate/chunk_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/read_advice.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

// A whole number of chunks, so that the chunks of a search never straddle two blocks.
// A block stays within the processor's second-level cache while its chunks are scanned.
constexpr std::int64_t kBlockSize = 24 * kChunkSize;
// The host copies file data fastest when every page of the file lands on a page of
// memory, so a block is placed in the buffer at its offset within a page.
constexpr std::int64_t kPageSize = 4096;
// The host reads ahead only upward, so a backward search asks for the range below it in
// windows of this size, the next one when less than half of the last is left.
constexpr std::int64_t kBackwardAdvice = 16 * kBlockSize;

}  // namespace

void ChunkBuffer::FreeBytes::operator()(std::uint8_t* p) const {
  ::operator delete (p, std::align_val_t{static_cast<std::size_t>(kPageSize)});
}

std::uint8_t* ChunkBuffer::room(std::int64_t bytes) {
  const std::int64_t pages = (bytes + 2 * kPageSize - 1) / kPageSize;
  if (pages * kPageSize > capacity_) {
    memory_.reset();
    capacity_ = 0;
    memory_.reset(static_cast<std::uint8_t*>(
        ::operator new (static_cast<std::size_t>(pages * kPageSize),
                        std::align_val_t{static_cast<std::size_t>(kPageSize)})));
    capacity_ = pages * kPageSize;
  }
  return memory_.get();
}

ChunkReader::ChunkReader(File& file, std::int64_t fileSize, ReadDirection direction,
                         ChunkBuffer* buffer)
    : file_(file),
      fileSize_(fileSize),
      direction_(direction),
      buffer_(buffer != nullptr ? *buffer : ownBuffer_) {
  // A file of one block is read at once; the hint would only cost a call.
  if (direction_ == ReadDirection::forward && fileSize_ > kBlockSize) {
    adviseSequentialReading(file_);
  }
}

std::span<const std::uint8_t> ChunkReader::bytes(std::int64_t first, std::int64_t last) {
  if (!holds(first, last - first + 1)) load(first, last);
  return std::span<const std::uint8_t>(block_ + (first - blockStart_),
                                       static_cast<std::size_t>(last - first + 1));
}

std::size_t ChunkReader::readAt(std::int64_t offset, std::span<std::uint8_t> into) {
  if (!holds(offset, static_cast<std::int64_t>(into.size()))) return file_.readAt(offset, into);
  std::memcpy(into.data(), block_ + (offset - blockStart_), into.size());
  return into.size();
}

std::uint8_t ChunkReader::readByteAt(std::int64_t offset) {
  if (!holds(offset, 1)) return file_.readByteAt(offset);
  return block_[offset - blockStart_];
}

void ChunkReader::load(std::int64_t first, std::int64_t last) {
  std::int64_t start;
  std::int64_t end;  // one past the block's last byte
  if (direction_ == ReadDirection::forward) {
    start = first;
    end = std::min(fileSize_, first + kBlockSize);
  } else {
    // The last comment usually lies in the last chunk, so the blocks start at one chunk
    // and grow to the full size as the search goes on down.
    end = last + 1;
    start = std::max<std::int64_t>(0, end - backwardLength_);
    backwardLength_ = std::min(kBlockSize, 2 * backwardLength_);
  }
  if (base_ == nullptr) {
    // Room for the longest block at any offset within a page, and no more.
    base_ = buffer_.room(std::min(kBlockSize, fileSize_));
  }
  block_ = base_ + start % kPageSize;
  blockStart_ = start;
  blockLength_ = 0;  // nothing held until the read is complete
  const auto wanted = static_cast<std::size_t>(end - start);
  if (file_.readAt(start, std::span(block_, wanted)) != wanted) {
    runtimeError(kDiskReadError, "read " + file_.hostPath(), "the file ended before its size");
  }
  blockLength_ = end - start;
  // Once the search has gone on below its first block, it is likely to go on further.
  if (direction_ == ReadDirection::backward && end < fileSize_) {
    if (advisedFrom_ < 0) advisedFrom_ = start;
    if (advisedFrom_ > 0 && start - advisedFrom_ <= kBackwardAdvice / 2) {
      const std::int64_t from = std::max<std::int64_t>(0, advisedFrom_ - kBackwardAdvice);
      adviseWillRead(file_, from, advisedFrom_ - from);
      advisedFrom_ = from;
    }
  }
}

}  // namespace gifscrib
