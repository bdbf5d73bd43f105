/*
 * Exercises validateComment on real files: bytes are laid out by GifBuilder, written to a
 * temporary directory and judged through a File opened on them. A table fixes which 0x21 offsets
 * open a usable comment, where that comment ends and whether it counts as blank. The blank bytes
 * are then checked one by one, and finally calls with a memo are compared with plain calls on
 * pseudo-random files, the plain answer serving as the reference.
 */
#include "locate/validate.h"

#include <gtest/gtest.h>

#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

struct ValidationCase {
  const char* name;
  Bytes candidate;  // from the 0x21 on, to the end of the file
  bool valid;
  std::int64_t endFromStart;  // endOffset - candidate offset, when valid
  // Expected as 1 when the data holds nothing but blank bytes, the empty form included; one other
  // byte makes it 0.
  std::uint8_t blank;
};

// Three full sub-blocks take 256 bytes each, size byte included. With the two opening bytes and
// 0x02 'y' 'z', the terminator lands at 2 + 768 + 3 = 773, the offset the table expects.
Bytes longComment() {
  Bytes b{0x21, 0xFE};
  for (int block = 0; block < 3; ++block) {
    b.push_back(0xFF);
    b.insert(b.end(), 255, 'x');
  }
  b.insert(b.end(), {0x02, 'y', 'z', 0x00, 0x3B});
  return b;
}

// A valid row's offset is that of the terminator, not of the byte behind it: for "three letters"
// it is 6, where the 0x00 stands. A byte has to follow that terminator, so the rows whose last
// byte is the 0x00 are invalid.
const ValidationCase kCases[] = {
    {"empty form", {0x21, 0xFE, 0x00, 0x00, 0x3B}, true, 3, 1},
    {"standard empty comment is not the empty form", {0x21, 0xFE, 0x00, 0x3B}, false, 0, 0},
    {"three letters", {0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00, 0x3B}, true, 6, 0},
    {"cr lf is blank", {0x21, 0xFE, 0x02, 0x0D, 0x0A, 0x00, 0x3B}, true, 5, 1},
    {"every blank byte", {0x21, 0xFE, 0x07, 7, 8, 9, 10, 13, 26, 32, 0x00, 0x3B}, true, 10, 1},
    {"vertical tab is not blank", {0x21, 0xFE, 0x02, 0x20, 0x0B, 0x00, 0x3B}, true, 5, 0},
    {"0x00 inside the data", {0x21, 0xFE, 0x03, 'a', 0x00, 'c', 0x00, 0x3B}, false, 0, 0},
    {"0x00 as last data byte counts", {0x21, 0xFE, 0x02, 0x20, 0x00, 0x00, 0x3B}, true, 5, 0},
    {"full sub-blocks then a short one", longComment(), true, 2 + 3 * 256 + 3, 0},
    {"data runs past the end", {0x21, 0xFE, 0x05, 'a', 'b', 'c'}, false, 0, 0},
    {"next size byte missing", {0x21, 0xFE, 0x02, 'a', 'b'}, false, 0, 0},
    {"terminator is the last byte", {0x21, 0xFE, 0x01, 'a', 0x00}, false, 0, 0},
    {"empty form ends the file", {0x21, 0xFE, 0x00, 0x00}, false, 0, 0},
    {"empty form cut short", {0x21, 0xFE, 0x00}, false, 0, 0},
    {"label is the last byte", {0x21, 0xFE}, false, 0, 0},
    {"chain of sub-blocks never ends", {0x21, 0xFE, 0x01, 'a', 0x01, 'b', 0x01}, false, 0, 0},
};

TEST(ValidateComment, Cases) {
  for (const ValidationCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes bytes = GifBuilder().header().raw(c.candidate).bytes();
    dir.write("PIC.GIF", bytes);
    File gif = *File::openReadWrite("PIC.GIF");
    const std::int64_t at = 13;  // right after the header
    const std::optional<ValidComment> result =
        validateComment(gif, static_cast<std::int64_t>(bytes.size()), at);
    ASSERT_EQ(c.valid, result.has_value());
    // An invalid candidate yields no result, so its zeros in the table are placeholders and are
    // not compared.
    if (c.valid) {
      EXPECT_EQ(at + c.endFromStart, result->endOffset);
      EXPECT_EQ(c.blank, result->blank);
    }
  }
}

TEST(BlankSet, HoldsExactlyTheSevenBlankBytes) {
  // Value b is bit b % 8 of byte b / 8, lowest bit first: 26 is bit 2 of byte 3, hence 0x04. Bytes
  // left out of the list are zero.
  const std::array<std::uint8_t, 32> expected = {0x80, 0x27, 0x00, 0x04, 0x01};
  EXPECT_EQ(expected, blankSet);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const bool blank = b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == 26 || b == 32;
    EXPECT_EQ(blank, inBlankSet(static_cast<std::uint8_t>(b)));
  }
}

// A search's memo of invalid chains and its read window change no answer: every 0x21 of
// files dense with pairs, short sub-blocks and zeros, tried forward and backward with one
// memo each, is judged as it is without one.
TEST(ValidationMemo, GivesTheAnswersOfAPlainValidation) {
  // The fixed seed makes each run build the same files, so a failing round can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the byte is taken from bits
    // 16 to 23.
    return static_cast<std::uint8_t>(seed >> 16);
  };
  const std::uint8_t alphabet[] = {0x21, 0xFE, 0x00, 0x01, 0x02, 0x03, 0x20, 'a', 0x3B};
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    Bytes bytes = GifBuilder().header().bytes();
    const std::size_t length = 200 + static_cast<std::size_t>(round) * 300;
    while (bytes.size() < length) bytes.push_back(alphabet[next() % sizeof alphabet]);
    dir.write("PIC.GIF", bytes);
    std::optional<File> gif = File::openReadWrite("PIC.GIF");
    ASSERT_TRUE(gif.has_value());
    const auto size = static_cast<std::int64_t>(bytes.size());
    // A memo describes chains of one file, so both are created anew in each round; keeping them
    // apart lets each see its offsets in one direction.
    ValidationMemo forward;
    ValidationMemo backward;
    for (std::int64_t c = 6, d = size - 1; c < size; ++c, --d) {
      for (const auto& [at, memo] : {std::pair{c, &forward}, std::pair{d, &backward}}) {
        if (at < 6 || bytes[static_cast<std::size_t>(at)] != 0x21) continue;
        const auto plain = validateComment(*gif, size, at);
        const auto remembered = validateComment(*gif, size, at, memo);
        ASSERT_EQ(plain.has_value(), remembered.has_value()) << at;
        if (plain) {
          EXPECT_EQ(plain->endOffset, remembered->endOffset);
          EXPECT_EQ(plain->blank, remembered->blank);
        }
      }
    }
  }
}

}  // namespace
}  // namespace gifscrib
