#include "locate/chunk_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "base/run_end.h"
#include "locate/search_work.h"
#include "platform/read_advice.h"

namespace gifscrib {
namespace {

// A whole number of chunks, so that the chunks of a search never straddle two blocks.
// A block stays within the processor's second-level cache while its chunks are scanned.
constexpr std::int64_t kBlockSize = 24 * kChunkSize;
// The host copies file data fastest when every page of the file lands on a page of
// memory, so a block is placed in the buffer at its offset within a page.
constexpr std::int64_t kPageSize = 4096;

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

ChunkReader::ChunkReader(File& file, std::int64_t fileSize, ChunkBuffer* buffer)
    : file_(file), fileSize_(fileSize), buffer_(buffer != nullptr ? *buffer : ownBuffer_) {
  // A file of one block is read at once; the hint would only cost a call.
  if (fileSize_ > kBlockSize) adviseSequentialReading(file_);
}

std::span<const std::uint8_t> ChunkReader::bytes(std::int64_t first, std::int64_t last) {
  if (!holds(first, last - first + 1)) load(first);
  return std::span<const std::uint8_t>(block_ + (first - blockStart_),
                                       static_cast<std::size_t>(last - first + 1));
}

std::size_t ChunkReader::readAt(std::int64_t offset, std::span<std::uint8_t> into) {
  if (!holds(offset, static_cast<std::int64_t>(into.size()))) {
    addSearchWork(SearchWork{.bytesRead = static_cast<std::int64_t>(into.size())});
    return file_.readAt(offset, into);
  }
  std::memcpy(into.data(), block_ + (offset - blockStart_), into.size());
  return into.size();
}

std::uint8_t ChunkReader::readByteAt(std::int64_t offset) {
  if (!holds(offset, 1)) {
    addSearchWork(SearchWork{.bytesRead = 1});
    return file_.readByteAt(offset);
  }
  return block_[offset - blockStart_];
}

void ChunkReader::load(std::int64_t first) {
  const std::int64_t start = first;
  const std::int64_t end = std::min(fileSize_, first + kBlockSize);  // one past the last byte
  if (base_ == nullptr) {
    // Room for the longest block at any offset within a page, and no more.
    base_ = buffer_.room(std::min(kBlockSize, fileSize_));
  }
  block_ = base_ + start % kPageSize;
  blockStart_ = start;
  blockLength_ = 0;  // nothing held until the read is complete
  const auto wanted = static_cast<std::size_t>(end - start);
  addSearchWork(SearchWork{.bytesRead = static_cast<std::int64_t>(wanted)});
  if (file_.readAt(start, std::span(block_, wanted)) != wanted) {
    runtimeError(kDiskReadError, "read " + file_.hostPath(), "the file ended before its size");
  }
  blockLength_ = end - start;
}

}  // namespace gifscrib
