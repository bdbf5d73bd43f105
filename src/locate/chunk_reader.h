// The bytes of a search's chunks, read from the GIF file in large blocks: one read serves
// many chunks, in the order the search walks the file. The file is only read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file.h"

namespace gifscrib {

inline constexpr std::int64_t kChunkSize = 10240;  // the searches' unit of progress

enum class ReadDirection { forward, backward };

class ChunkReader {
 public:
  // Chunks will be asked for from the start of the file upward, or from its end downward.
  ChunkReader(File& file, std::int64_t fileSize, ReadDirection direction);

  // The file's bytes first .. last (inclusive; at most one chunk). The span stays valid
  // until the next call. A file that turns out shorter than its size ends the run.
  std::span<const std::uint8_t> bytes(std::int64_t first, std::int64_t last);

 private:
  void load(std::int64_t first, std::int64_t last);

  File& file_;
  std::int64_t fileSize_;
  ReadDirection direction_;
  std::vector<std::uint8_t> block_;
  std::int64_t blockStart_ = 0;
  std::int64_t blockLength_ = 0;
  std::int64_t advisedFrom_ = -1;  // backward: the lowest offset the host was told of
};

}  // namespace gifscrib
