// The reader behind both searches: every chunk and every read for a candidate gets the
// file's own bytes, wherever the reader's blocks begin and end.
#include "locate/chunk_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/run_end.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::TempDir;

// Bytes that differ from their neighbours, so a read from the wrong offset shows.
std::vector<std::uint8_t> patterned(std::size_t size) {
  std::vector<std::uint8_t> b(size);
  for (std::size_t i = 0; i < size; ++i) {
    b[i] = static_cast<std::uint8_t>((i * 131 + i / 251) & 0xFF);
  }
  return b;
}

std::vector<std::uint8_t> expected(const std::vector<std::uint8_t>& b, std::int64_t first,
                                   std::int64_t last) {
  return std::vector<std::uint8_t>(b.begin() + first, b.begin() + last + 1);
}

template <typename Span>
std::vector<std::uint8_t> copied(Span s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// One chunk, two, and several blocks (blocks are 24 chunks long), with partial chunks at
// the ends.
const std::size_t kSizes[] = {7, 10246, 10247, 245766, 245767, 3 * 245760 + 1000};

TEST(ChunkReader, EveryChunkOfAForwardSearchHoldsTheFileBytes) {
  for (const std::size_t size : kSizes) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    TempDir dir;
    const std::vector<std::uint8_t> b = patterned(size);
    dir.write("PIC.GIF", b);
    File file = File::openHostReadWriteOrEnd(dir.file("PIC.GIF"));
    ChunkReader reader(file, static_cast<std::int64_t>(size));
    const auto fileSize = static_cast<std::int64_t>(size);
    for (std::int64_t start = 6; start < fileSize; start += kChunkSize) {
      const std::int64_t end = std::min(start + kChunkSize - 1, fileSize - 1);
      ASSERT_EQ(expected(b, start, end), copied(reader.bytes(start, end))) << "chunk at " << start;
      // A candidate's reads: within the chunk, and running on past its end.
      std::vector<std::uint8_t> piece(300);
      const std::int64_t at = std::max<std::int64_t>(6, end - 100);
      const std::size_t n = reader.readAt(at, piece);
      piece.resize(n);
      ASSERT_EQ(expected(b, at, std::min(at + 299, fileSize - 1)), piece) << "read at " << at;
      if (end + 1 < fileSize) {
        ASSERT_EQ(b[end + 1], reader.readByteAt(end + 1));
      }
    }
  }
}

TEST(ChunkReader, AFileShorterThanItsSizeEndsTheRunWithADiskReadError) {
  TempDir dir;
  dir.write("PIC.GIF", patterned(20000));
  File file = File::openHostReadWriteOrEnd(dir.file("PIC.GIF"));
  // The size as taken before another program cut the file short.
  ChunkReader reader(file, 30000);
  try {
    reader.bytes(6, 6 + kChunkSize - 1);
    FAIL() << "the run went on";
  } catch (const RunEnd& end) {
    EXPECT_EQ(kDiskReadError, end.exitCode);
  }
}

}  // namespace
}  // namespace gifscrib
