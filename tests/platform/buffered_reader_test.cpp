// The buffered readers give the file's own bytes in order, whatever the buffer size and
// wherever the buffer's refills fall.
#include "platform/buffered_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_end.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::TempDir;

// The quotient term breaks the 256-byte cycle that i * 131 alone would have: byte 0 is 0 but byte
// 256 is 1, so data taken from 256 bytes too far on does not pass for the right data.
std::vector<std::uint8_t> patterned(std::size_t size) {
  std::vector<std::uint8_t> b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>((i * 131 + i / 251));
  return b;
}

File openFile(const TempDir& dir, const std::vector<std::uint8_t>& bytes) {
  dir.write("DATA.BIN", bytes);
  return File::openReadWriteOrEnd("DATA.BIN");
}

TEST(ForwardReader, TakesAndPeeksTheFileInOrderAcrossRefills) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = patterned(1000);
  File file = openFile(dir, bytes);
  // 16 is below the longest step of 23, hence the min() at the take; 4096 holds the whole
  // 1000-byte file at once.
  for (const std::size_t buffer : {16u, 17u, 255u, 4096u}) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    ForwardReader in(file, 3, buffer);
    std::vector<std::uint8_t> seen;
    std::size_t step = 1;
    while (true) {
      const std::int64_t at = in.offset();
      // Peeking must not move the reader: the take that follows still has to start at the offset
      // noted before it. At the last byte there is nothing one further on, so ahead is empty.
      const std::optional<std::uint8_t> ahead = in.peek(1);
      const std::span<const std::uint8_t> got = in.take(std::min(step, buffer));
      if (got.empty()) break;
      EXPECT_EQ(bytes[static_cast<std::size_t>(at)], got[0]);
      if (ahead) {
        EXPECT_EQ(bytes[static_cast<std::size_t>(at) + 1], *ahead);
      }
      seen.insert(seen.end(), got.begin(), got.end());
      // Lengths run 1, 2, ... 23 and then 1 again, so takes end at shifting places relative to the
      // refills.
      step = step % 23 + 1;
    }
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 3, bytes.end()), seen);
    EXPECT_FALSE(in.peek(0));
  }
}

TEST(ForwardReader, StopsAtItsLimit) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = patterned(300);
  File file = openFile(dir, bytes);
  // The limit is a file offset, not a length: from 10 to 100 gives 90 bytes, though the file has
  // 300.
  ForwardReader in(file, 10, 64, 100);
  std::vector<std::uint8_t> seen;
  for (auto got = in.takeSome(50); !got.empty(); got = in.takeSome(50)) {
    EXPECT_LE(got.size(), 50u);
    seen.insert(seen.end(), got.begin(), got.end());
  }
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 10, bytes.begin() + 100), seen);
  EXPECT_EQ(100, in.offset());
}

TEST(ForwardReader, SkipsWithinAndBeyondTheBuffer) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = patterned(1000);
  File file = openFile(dir, bytes);
  ForwardReader in(file, 0, 64);
  EXPECT_EQ(bytes[0], in.take(1)[0]);
  in.skipTo(40);  // inside the buffer
  EXPECT_EQ(bytes[40], in.take(1)[0]);
  in.skipTo(700);  // beyond it
  EXPECT_EQ(700, in.offset());
  EXPECT_EQ(bytes[700], in.take(1)[0]);
  in.skipTo(500);  // behind: nothing happens
  EXPECT_EQ(701, in.offset());
}

TEST(ForwardReader, AFileShorterThanTheLimitEndsTheRunWhenItMustReachIt) {
  TempDir dir;
  File file = openFile(dir, patterned(100));
  ForwardReader lenient(file, 0, 64, 200);
  EXPECT_EQ(64u, lenient.takeSome(64).size());
  EXPECT_EQ(36u, lenient.takeSome(64).size());
  EXPECT_TRUE(lenient.takeSome(64).empty());
  // With a reason given, the second call throws instead of handing out the 36 bytes that are left.
  ForwardReader strict(file, 0, 64, 200, "the file became shorter");
  EXPECT_EQ(64u, strict.takeSome(64).size());
  try {
    strict.takeSome(64);
    ADD_FAILURE() << "no run end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(100, end.exitCode);
    EXPECT_NE(std::string::npos, end.report.find("(the file became shorter)"));
  }
}

TEST(BackwardReader, GivesPiecesFromTheEndDownToTheFloor) {
  TempDir dir;
  const std::vector<std::uint8_t> bytes = patterned(2500);
  File file = openFile(dir, bytes);
  BackwardReader in(file, 2500, 6, 1024);
  std::vector<std::int64_t> starts;
  std::vector<std::uint8_t> seen;
  for (auto piece = in.previous(); !piece.empty(); piece = in.previous()) {
    starts.push_back(in.offset());
    // Pieces come last one first, so each goes in front of those before it.
    seen.insert(seen.begin(), piece.begin(), piece.end());
  }
  // 2500 - 1024 = 1476 and 1476 - 1024 = 452; the last piece is cut to 446 bytes by the floor at
  // 6.
  EXPECT_EQ((std::vector<std::int64_t>{1476, 452, 6}), starts);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 6, bytes.end()), seen);
}

TEST(BackwardReader, AFileShorterThanItsEndEndsTheRun) {
  TempDir dir;
  File file = openFile(dir, patterned(100));
  // The first piece would cover 136 to 200, wholly past the 100 bytes there are. An empty piece
  // would read as the floor reached, so the reader throws.
  BackwardReader in(file, 200, 0, 64);
  EXPECT_THROW(in.previous(), RunEnd);
}

}  // namespace
}  // namespace gifscrib
