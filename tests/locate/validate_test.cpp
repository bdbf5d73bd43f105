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
  std::uint8_t blank;
};

Bytes longComment() {
  Bytes b{0x21, 0xFE};
  for (int block = 0; block < 3; ++block) {
    b.push_back(0xFF);
    b.insert(b.end(), 255, 'x');
  }
  b.insert(b.end(), {0x02, 'y', 'z', 0x00, 0x3B});
  return b;
}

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
    if (c.valid) {
      EXPECT_EQ(at + c.endFromStart, result->endOffset);
      EXPECT_EQ(c.blank, result->blank);
    }
  }
}

TEST(BlankSet, HoldsExactlyTheSevenBlankBytes) {
  const std::array<std::uint8_t, 32> expected = {0x80, 0x27, 0x00, 0x04, 0x01};
  EXPECT_EQ(expected, blankSet);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const bool blank = b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == 26 || b == 32;
    EXPECT_EQ(blank, inBlankSet(static_cast<std::uint8_t>(b)));
  }
}

}  // namespace
}  // namespace gifscrib
