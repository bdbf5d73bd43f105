// The sub-block cursor walks a comment's sub-blocks as they are on disk: sizes, data, the
// terminator, the bytes after the data, and a file that ends inside a sub-block.
#include "gif/sub_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

std::string text(std::span<const std::uint8_t> data) {
  return std::string(data.begin(), data.end());
}

TEST(SubBlockCursor, WalksEverySubBlockToTheTerminator) {
  TempDir dir;
  const std::string longBlock(255, 'x');
  dir.write("PIC.GIF",
            GifBuilder().header().commentBlocks({"ab", longBlock, "c"}).trailer().bytes());
  File gif = File::openReadWriteOrEnd("PIC.GIF");
  const std::int64_t first = 13 + 2;  // after the header and 21 FE
  for (const std::size_t buffer :
       {std::size_t{0}, std::size_t{600}, SubBlockCursor::kDefaultBuffer}) {
    SCOPED_TRACE("buffer " + std::to_string(buffer));
    SubBlockCursor blocks(gif, first, buffer);
    std::optional<SubBlock> b = blocks.next();
    ASSERT_TRUE(b);
    EXPECT_EQ(first, b->offset);
    EXPECT_EQ("ab", text(b->data));
    EXPECT_EQ(255, blocks.peek(0));
    EXPECT_EQ('x', blocks.peek(1));
    EXPECT_EQ("ab", text(b->data));  // still valid after the look ahead
    b = blocks.next();
    ASSERT_TRUE(b);
    EXPECT_EQ(255, b->size);
    EXPECT_EQ(longBlock, text(b->data));
    EXPECT_EQ(1, blocks.peek(0));
    EXPECT_EQ('c', blocks.peek(1));
    EXPECT_EQ(longBlock, text(b->data));
    b = blocks.next();
    ASSERT_TRUE(b);
    EXPECT_EQ("c", text(b->data));
    b = blocks.next();
    ASSERT_TRUE(b);
    EXPECT_EQ(0, b->size);
    EXPECT_TRUE(b->data.empty());
    EXPECT_EQ(0x3B, blocks.peek(0));
    EXPECT_FALSE(blocks.peek(1));
  }
}

TEST(SubBlockCursor, AFileEndingInsideASubBlockGivesWhatItHolds) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().raw(Bytes{0x21, 0xFE, 0x05, 'a', 'b'}).bytes());
  File gif = File::openReadWriteOrEnd("PIC.GIF");
  SubBlockCursor blocks(gif, 15);
  std::optional<SubBlock> b = blocks.next();
  ASSERT_TRUE(b);
  EXPECT_EQ(5, b->size);
  EXPECT_EQ("ab", text(b->data));
  EXPECT_FALSE(blocks.peek(0));
  EXPECT_FALSE(blocks.next());
}

}  // namespace
}  // namespace gifscrib
