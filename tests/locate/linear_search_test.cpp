// The searches stay linear on files made to break them, where every 0x21 0xFE pair must be
// taken as a possible comment and its sub-blocks followed: what they do, counted by the
// program itself (bytes read, bytes swept, size bytes followed, candidates), is held to a
// bound per byte of the file that does not grow with the file, and their results agree
// with the file's layout. Counts, not timings.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "locate/all_comments.h"
#include "locate/last_comment.h"
#include "locate/search_work.h"
#include "support/gif_builder.h"
#include "support/run_on_file.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::RunOnFile;
using test::TempDir;

const Bytes kHeader = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x00, 0, 0};
const Bytes kSmallImage = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00};

void append(Bytes& to, const Bytes& bytes, std::size_t times = 1) {
  for (std::size_t i = 0; i < times; ++i) to.insert(to.end(), bytes.begin(), bytes.end());
}

// The shapes, about `size` bytes each, and what the searches must find in them.
struct Shape {
  Bytes bytes;
  int comments;             // the count's figure: 0, or 10 for more than nine
  std::int64_t lastOffset;  // the last comment's 0x21, 0 for none
};

// An image cut short whose data is sub-blocks of 02 21 FE: every pair starts a valid
// comment holding all the later ones, and all end at one terminator near the end.
Shape nested(std::size_t size) {
  Shape s;
  append(s.bytes, kHeader);
  append(s.bytes, {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02});
  Bytes subBlock = {0xFE};
  append(subBlock, {0x02, 0x21, 0xFE}, 84);
  append(subBlock, {0x02, 0x21});
  append(s.bytes, subBlock, size / subBlock.size());
  append(s.bytes, {0xFE});
  append(s.bytes, {0x02, 0x21, 0xFE}, 10);
  // The last pair stands right before the 00 (its empty form wants a second 00); the one
  // before it is the last comment.
  s.lastOffset = static_cast<std::int64_t>(s.bytes.size()) - 5;
  append(s.bytes, {0x00, 0x3B});
  s.comments = 10;
  return s;
}

// Behind the trailer, one chain of 255-byte sub-blocks that runs past the end; each
// sub-block starts with a pair whose first sub-block leads into the chain.
Shape chain(std::size_t size) {
  Shape s;
  append(s.bytes, kHeader);
  append(s.bytes, kSmallImage);
  append(s.bytes, {0x3B, 0x21, 0xFE});
  Bytes subBlock = {0xFF, 0x21, 0xFE, 0xFC};
  subBlock.resize(256, 'A');
  append(s.bytes, subBlock, size / subBlock.size());
  append(s.bytes, {0xFF, 'A', 'A'});
  s.comments = 0;
  s.lastOffset = 0;
  return s;
}

// Behind the trailer, 21 FE 01 again and again.
Shape flood(std::size_t size) {
  Shape s;
  append(s.bytes, kHeader);
  append(s.bytes, kSmallImage);
  append(s.bytes, {0x3B});
  append(s.bytes, {0x21, 0xFE, 0x01}, size / 3);
  s.comments = 0;
  s.lastOffset = 0;
  return s;
}

SearchWork since(const SearchWork& before) {
  const SearchWork now = searchWork();
  return SearchWork{now.bytesRead - before.bytesRead, now.bytesSwept - before.bytesSwept,
                    now.sizeBytes - before.sizeBytes, now.candidates - before.candidates};
}

TEST(LinearSearch, HostileFilesCostABoundedAmountPerByte) {
  struct Case {
    const char* name;
    std::function<Shape(std::size_t)> make;
  };
  const Case cases[] = {{"nested valid chains in an image cut short", nested},
                        {"a long chain behind the trailer", chain},
                        {"21 FE 01 repeated behind the trailer", flood}};
  TempDir dir;
  for (const Case& c : cases) {
    for (const std::size_t size :
         {std::size_t{64} << 10, std::size_t{1} << 20, std::size_t{4} << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " bytes");
      const Shape shape = c.make(size);
      dir.write("PIC.GIF", shape.bytes);
      const auto n = static_cast<std::int64_t>(shape.bytes.size());
      for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "last comment" : "all comments");
        const SearchWork before = searchWork();
        RunOnFile r("PIC.GIF");
        ASSERT_TRUE(r.call(last ? findLastComment : findAllComments));
        const SearchWork work = since(before);
        if (last) {
          EXPECT_EQ(shape.lastOffset, r.run.lastComment.startOffset);
        } else {
          EXPECT_EQ(shape.comments, r.run.commentTable.commentsFound);
        }
        // Each byte is read at most twice (a block is found cut short only at the end of
        // the file, and the pairs are then looked for from its start) and swept at most
        // once; there are at most half as many candidates as bytes, and each size byte is
        // followed once however many chains reach it.
        EXPECT_LE(work.bytesRead, 2 * n + 4096);
        EXPECT_LE(work.bytesSwept, n);
        EXPECT_LE(work.candidates, n / 2 + 1);
        EXPECT_LE(work.sizeBytes, n);
      }
    }
  }
}

}  // namespace
}  // namespace gifscrib
