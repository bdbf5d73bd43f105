// The walk through a GIF file's blocks: where it sees comments, where the blocks end, and
// that it sees the same whatever pieces the bytes come in.
#include "gif/block_walk.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

using Events = std::vector<std::pair<WalkEvent, std::int64_t>>;

// Every event of the walk over bytes handed over in pieces of `piece` bytes, up to the
// one that ends the blocks.
Events walked(const Bytes& bytes, std::size_t piece) {
  Events events;
  BlockWalk walk(static_cast<std::int64_t>(bytes.size()));
  std::size_t first = 0;
  for (;;) {
    // The last piece holds what remains, and after it n is 0, so the walk gets an empty span at
    // the file's end. It has to answer that with an event other than needBytes, or this loop would
    // not end.
    const std::size_t n = std::min(piece, bytes.size() - std::min(first, bytes.size()));
    const std::span<const std::uint8_t> span(bytes.data() + std::min(first, bytes.size()), n);
    const WalkEvent e = walk.next(span, static_cast<std::int64_t>(first));
    if (e == WalkEvent::needBytes) {
      // A used-up piece is not handed over again, so a size, a label or a colour table split
      // between two pieces has to be carried over in the walk's own state.
      first += n;
      continue;
    }
    events.emplace_back(e, walk.offset());
    // After a comment, first stays as it was: the same piece is offered again, because it may hold
    // further events, such as the trailer of a small file.
    if (e != WalkEvent::comment) return events;
  }
}

// The bare image block, without a header, for placing between other blocks with raw().
Bytes image(const Bytes& data) { return GifBuilder().imageWithData(data).bytes(); }
// The first n bytes, for files cut short; n must not exceed the size of bytes.
Bytes slice(const Bytes& bytes, std::size_t n) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// The events are the complete list for the file, with the one that ends the walk as the last, so
// an event too many fails a case just as a missing one does.
struct WalkCase {
  const char* name;
  Bytes file;
  Events events;
};

// An image whose data is count sub-blocks of size bytes each (7s), then a short one.
Bytes imageOfSubBlocks(int count, int size) {
  // Ten bytes of image descriptor for a 1 by 1 image without a local colour table, then the LZW
  // code size. With the five closing bytes below, an image takes 16 + count * (size + 1) bytes.
  Bytes b = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x08};
  for (int i = 0; i < count; ++i) {
    // The size must fit in one byte and must not be 0, which would end the image's data early.
    b.push_back(static_cast<std::uint8_t>(size));
    b.insert(b.end(), static_cast<std::size_t>(size), 7);
  }
  // A walk that leaves the run at the wrong byte can take one of these 0xFF bytes for a size and
  // jump far past the terminator, so the events that follow come out wrong.
  b.insert(b.end(), {0x03, 0xFF, 0xFF, 0xFF, 0x00});
  return b;
}

std::vector<WalkCase> walkCases() {
  const Bytes pairs = {0x21, 0xFE, 0x01, 0x41, 0x00, 0x21, 0xFE};  // pairs inside data
  const Bytes gce = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00};
  // An image with a local colour table of four entries, its data holding pairs.
  Bytes localTable = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81};
  // The flags 0x81 announce a table of 2 << 1 = 4 entries of three bytes, hence 12. Filled with
  // 0x21, the table looks like a row of extension starts to a walk that fails to skip it.
  localTable.insert(localTable.end(), 12, 0x21);
  // The LZW code size, then a sub-block size of 7, which must stay equal to the length of pairs.
  localTable.insert(localTable.end(), {0x02, 0x07});
  localTable.insert(localTable.end(), pairs.begin(), pairs.end());
  localTable.push_back(0x00);
  const Bytes inData =
      GifBuilder().header().raw(gce).raw(image(pairs)).raw(localTable).trailer().bytes();
  // Runs of sub-blocks of one size, longer and shorter than the walk passes over at once,
  // with sizes of 0xFF in the data behind them.
  const Bytes runs = GifBuilder()
                         .header()
                         .raw(imageOfSubBlocks(40, 255))
                         .raw(imageOfSubBlocks(7, 255))
                         .raw(imageOfSubBlocks(33, 254))
                         .raw(imageOfSubBlocks(9, 3))
                         .comment("after the runs")
                         .raw(imageOfSubBlocks(17, 255))
                         .trailer()
                         .bytes();
  // 13 bytes of header, 16 fixed bytes for each of the four images before the comment, and size +
  // 1 bytes for every sub-block: 13 + 64 + 10240 + 1792 + 8415 + 36 = 20560.
  const std::int64_t afterRuns = 13 + 4 * 16 + 40 * 256 + 7 * 256 + 33 * 255 + 9 * 4;
  // Offsets count from the start of the file: 13 bytes of header, 6 more with the palette, 15 for
  // image(), and 5 plus the text for a short comment. A cutShort event carries the offset where
  // the unfinished part starts: 13 for a first block, 6 for the logical screen or its colour
  // table. An end event carries the file's length.
  return {
      {"runs of sub-blocks of one size",
       runs,
       {{WalkEvent::comment, afterRuns},
        {WalkEvent::trailer, static_cast<std::int64_t>(runs.size()) - 1}}},
      {"palette, comment, image, trailer",
       GifBuilder().paletteHeader().comment("hi").image().trailer().bytes(),
       {{WalkEvent::comment, 19}, {WalkEvent::trailer, 19 + 6 + 15}}},
      {"pairs inside an image's data and a local colour table",
       inData,
       {{WalkEvent::trailer, static_cast<std::int64_t>(inData.size()) - 1}}},
      {"pairs inside another extension's sub-blocks",
       GifBuilder().header().raw(Bytes{0x21, 0xFF, 0x03, 0x21, 0xFE, 0x00, 0x00}).trailer().bytes(),
       {{WalkEvent::trailer, 20}}},
      {"single 0x00 bytes between blocks",
       GifBuilder()
           .header()
           .raw(Bytes{0x00})
           .comment("a")
           .filler(20, 0x00)
           .image()
           .trailer()
           .bytes(),
       {{WalkEvent::comment, 14}, {WalkEvent::trailer, 14 + 5 + 20 + 15}}},
      {"a comment whose data holds 0x00 bytes",
       GifBuilder().header().commentBlocks({std::string("a\0b", 3), std::string(1, '\0')}).bytes(),
       {{WalkEvent::comment, 13}, {WalkEvent::end, 13 + 9}}},
      {"a byte that starts no block",
       GifBuilder().header().image().raw(Bytes{0x41}).trailer().bytes(),
       {{WalkEvent::strayByte, 28}}},
      {"an image cut short",
       slice(GifBuilder().header().raw(image(Bytes(600, 7))).bytes(), 500),
       {{WalkEvent::cutShort, 13}}},
      {"a comment cut short",
       GifBuilder().header().raw(Bytes{0x21, 0xFE, 0x05, 'a'}).bytes(),
       {{WalkEvent::comment, 13}, {WalkEvent::cutShort, 13}}},
      {"an extension without its label",
       GifBuilder().header().raw(Bytes{0x21}).bytes(),
       {{WalkEvent::cutShort, 13}}},
      {"a global colour table past the end",
       slice(GifBuilder().paletteHeader().bytes(), 16),
       {{WalkEvent::cutShort, 6}}},
      {"a logical screen cut short",
       slice(GifBuilder().header().bytes(), 12),
       {{WalkEvent::cutShort, 6}}},
      {"a bare logical screen", GifBuilder().header().bytes(), {{WalkEvent::end, 13}}},
      {"no trailer behind the last block",
       GifBuilder().header().image().bytes(),
       {{WalkEvent::end, 28}}},
      {"junk after the trailer",
       GifBuilder().header().trailer().comment("x").trailer().bytes(),
       {{WalkEvent::trailer, 13}}},
  };
}

TEST(BlockWalk, FollowsTheBlocksInPiecesOfAnySize) {
  for (const WalkCase& c : walkCases()) {
    SCOPED_TRACE(c.name);
    // Pieces of one byte split every field. Pieces of 2500 cut the run of 40 * 256 = 10240 bytes
    // inside its sub-blocks, and the last size hands over the whole file at once.
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{2500}, c.file.size()}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      EXPECT_EQ(c.events, walked(c.file, piece));
    }
  }
}

TEST(BlockWalk, TakesUpTheBlocksAgainWhereItIsTold) {
  const Bytes file = GifBuilder().header().raw(Bytes{0x41}).comment("x").image().trailer().bytes();
  BlockWalk walk(static_cast<std::int64_t>(file.size()));
  // The stray 0x41 stands at 13, right behind the header. Each call here passes the whole file
  // from offset 0, so the walk must go on from its own position and not from the start of the
  // span.
  EXPECT_EQ(WalkEvent::strayByte, walk.next(file, 0));
  EXPECT_EQ(WalkEvent::strayByte, walk.next(file, 0));  // stays stopped
  // 14 is the byte behind the stray one, where the comment begins. Its 5 bytes and the image's 15
  // put the trailer at 34.
  walk.resumeAt(14);
  EXPECT_EQ(WalkEvent::comment, walk.next(file, 0));
  EXPECT_EQ(14, walk.offset());
  EXPECT_EQ(WalkEvent::trailer, walk.next(file, 0));
  EXPECT_EQ(14 + 5 + 15, walk.offset());
}

// Each event of the detailed walk with its offset, its label (0 for none) and where the
// block before it ended.
struct Detailed {
  WalkEvent event;
  std::int64_t offset;
  std::uint8_t label;
  // Equal to offset when the blocks touch; smaller when padding lies between them.
  std::int64_t before;
  bool operator==(const Detailed&) const = default;
};

std::vector<Detailed> walkedInDetail(const Bytes& bytes, std::size_t piece) {
  std::vector<Detailed> events;
  BlockWalk walk(static_cast<std::int64_t>(bytes.size()), WalkDetail::everyBlock);
  std::size_t first = 0;
  for (;;) {
    const std::size_t at = std::min(first, bytes.size());
    const std::span<const std::uint8_t> span(bytes.data() + at, std::min(piece, bytes.size() - at));
    const WalkEvent e = walk.next(span, static_cast<std::int64_t>(first));
    if (e == WalkEvent::needBytes) {
      first += span.size();
      continue;
    }
    // The label is asked for only after an event that has one; the others are recorded with 0.
    const bool labelled = e == WalkEvent::comment || e == WalkEvent::extension;
    events.push_back(
        {e, walk.offset(), labelled ? walk.label() : std::uint8_t{0}, walk.lastBlockEnd()});
    // Comments, extensions and images let the walk go on; any other event is recorded and ends it.
    if (!labelled && e != WalkEvent::image) return events;
  }
}

TEST(BlockWalk, InDetailStopsAtEveryExtensionAndImage) {
  const Bytes gce = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00};
  const Bytes app = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                     'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
  const Bytes text = {0x21, 0x01, 0x02, 0x21, 0xFE, 0x00};  // a pair inside its data
  const Bytes file = GifBuilder()
                         .paletteHeader()                     // 13 + 6
                         .raw(app)                            // 19
                         .comment("hi")                       // 38
                         .raw(gce)                            // 44
                         .image()                             // 52
                         .raw(Bytes{0x00, 0x00})              // 67: padding
                         .raw(text)                           // 69
                         .trailer()                           // 75
                         .raw(Bytes{0x21, 0xFE, 0x00, 0x00})  // behind the trailer
                         .bytes();
  // Only the extension at 69 has a different last value: the image ended at 67, and the two
  // padding bytes belong to no block. The pair inside that extension and the one behind the
  // trailer give no event.
  const std::vector<Detailed> expected = {
      {WalkEvent::extension, 19, 0xFF, 19}, {WalkEvent::comment, 38, 0xFE, 38},
      {WalkEvent::extension, 44, 0xF9, 44}, {WalkEvent::image, 52, 0, 52},
      {WalkEvent::extension, 69, 0x01, 67}, {WalkEvent::trailer, 75, 0, 75},
  };
  for (std::size_t piece : {std::size_t{1}, std::size_t{5}, file.size()}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    EXPECT_EQ(expected, walkedInDetail(file, piece));
  }
  // Without the detail, the same file shows only its comment.
  EXPECT_EQ((Events{{WalkEvent::comment, 38}, {WalkEvent::trailer, 75}}), walked(file, 7));
}

TEST(BlockWalk, WalksAFileUpToALength) {
  TempDir dir;
  Bytes file = GifBuilder().paletteHeader().image().bytes();
  file.insert(file.end(), 300000, 0x00);  // longer than one piece of the file walk
  file.push_back(0x3B);
  dir.write("PIC.GIF", file);
  // The bare name is found because TempDir makes its directory the current one.
  File gif = *File::openReadOnly("PIC.GIF");
  const auto size = static_cast<std::int64_t>(file.size());
  EXPECT_EQ(WalkEvent::trailer, walkBlocks(gif, size));
  // One byte less leaves out the trailer, so the walk ends among the 0x00 bytes, which are passed
  // over and not taken for a cut block.
  EXPECT_EQ(WalkEvent::end, walkBlocks(gif, size - 1));
  // The length stops exactly behind the image, at 34, which is a proper end; at 33 the image lacks
  // its last byte and counts as cut short, although the file itself goes on.
  EXPECT_EQ(WalkEvent::end, walkBlocks(gif, 19 + 15));
  EXPECT_EQ(WalkEvent::cutShort, walkBlocks(gif, 19 + 14));
}

}  // namespace
}  // namespace gifscrib
