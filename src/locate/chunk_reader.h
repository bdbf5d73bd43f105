// The bytes of a search's chunks, read from the GIF file in large blocks: one read serves
// many chunks, in the order the search walks the file, and the validation of candidates
// inside the block reads nothing more. The file is only read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "platform/file.h"

namespace gifscrib {

inline constexpr std::int64_t kChunkSize = 10240;  // the searches' unit of progress

// The memory a reader reads its blocks into: page-aligned, grown to what the longest
// block asks for and kept, so that a worker of the directory scan reads every file it
// searches into one buffer.
class ChunkBuffer {
 public:
  // Room for bytes at any offset within a page; the bytes held before are not kept.
  std::uint8_t* room(std::int64_t bytes);

 private:
  struct FreeBytes {
    void operator()(std::uint8_t* p) const;  // frees a page-aligned block
  };
  std::unique_ptr<std::uint8_t, FreeBytes> memory_;
  std::int64_t capacity_ = 0;
};

class ChunkReader {
 public:
  // Chunks will be asked for from the start of the file up, one after another. The
  // blocks go into buffer when one is given, else into the reader's own.
  explicit ChunkReader(File& file, std::int64_t fileSize, ChunkBuffer* buffer = nullptr);

  File& file() { return file_; }
  std::int64_t fileSize() const { return fileSize_; }

  // The file's bytes first .. last (inclusive; at most one chunk). The span stays valid
  // until the next call. A file that turns out shorter than its size ends the run.
  std::span<const std::uint8_t> bytes(std::int64_t first, std::int64_t last);

  // As File::readAt and File::readByteAt, from the block held when it covers the bytes.
  std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> into);
  std::uint8_t readByteAt(std::int64_t offset);
  // Whether the block held covers the count bytes at offset.
  bool holds(std::int64_t offset, std::int64_t count) const {
    return offset >= blockStart_ && offset + count <= blockStart_ + blockLength_;
  }

 private:
  // Reads the block that starts at first.
  void load(std::int64_t first);

  File& file_;
  std::int64_t fileSize_;
  ChunkBuffer ownBuffer_;  // allocated on first use, when no buffer was given
  ChunkBuffer& buffer_;
  std::uint8_t* base_ = nullptr;   // the room taken in buffer_, on the first load
  std::uint8_t* block_ = nullptr;  // where the byte at blockStart_ stands there
  std::int64_t blockStart_ = 0;
  std::int64_t blockLength_ = 0;
};

}  // namespace gifscrib
