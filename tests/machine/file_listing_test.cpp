// One file's listing read from files built byte by byte: where each comment stands among
// the frames, what else the file carries, where its blocks end, and the comments numbered
// and found exactly as the searches find them.
#include "machine/file_listing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "locate/chunk_reader.h"
#include "locate/comment_finder.h"
#include "platform/file.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

// What one comment in a built file should be listed as. The offset is that of the comment block's
// first byte, because the cases take it from the builder just before adding the block. The data is
// the text with its sub-blocks joined, and its size doubles as the expected length.
struct Expected {
  std::int64_t offset;
  CommentWhere where;
  // Frames count from 1. The other places put 0 here, which the test does not compare.
  std::int64_t frame;  // before-frame only
  std::string data;
};

// One built file and the listing it must give. Comments and warnings are compared by index, so
// both stand in the order the listing reports them.
struct LayoutCase {
  const char* name;
  Bytes file;
  ListingStatus status;
  std::int64_t frames;
  std::vector<Expected> comments;
  std::vector<ListingWarning> warnings;
};

// A whole application extension: introducer and label, an 11-byte identifier, a 3-byte sub-block
// holding 1 and a loop count of 0, then the zero that ends the block.
const Bytes kNetscape = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                         'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
const Bytes kGraphicControl = {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00};

// Writes the data as one sub-block whose length goes in a single byte, so it must hold 1 to 255
// bytes. Empty data would write a length of 0, which already ends the block, and the closing zero
// would then be one byte too many.
Bytes application(const std::string& id, const Bytes& data) {
  GifBuilder g;
  g.raw(Bytes{0x21, 0xFF, static_cast<std::uint8_t>(id.size())}).raw(id);
  g.raw(Bytes{static_cast<std::uint8_t>(data.size())}).raw(data).raw(Bytes{0x00});
  return g.bytes();
}

// The offset the next piece will have.
std::int64_t at(const GifBuilder& g) { return static_cast<std::int64_t>(g.size()); }

// Each case grows a file piece by piece and notes an offset just before the piece it belongs to,
// so the expected offsets follow from the builder and need no counting by hand.
std::vector<LayoutCase> layoutCases() {
  std::vector<LayoutCase> cases;
  {
    GifBuilder g;
    g.header();
    const std::int64_t a = at(g);
    g.comment("first").image();
    const std::int64_t b = at(g);
    g.raw(kGraphicControl).image();  // the comment and the frame it precedes stand apart
    // The offset is noted after frame 2 and before the comment. The graphic control that follows
    // belongs to frame 3, so it must not keep the comment from being placed before that frame.
    const std::int64_t b2 = at(g);
    g.comment("second").raw(kGraphicControl).image();
    const std::int64_t c = at(g);
    g.comment("last").trailer();
    (void)b;
    cases.push_back({"before, between and after frames",
                     g.bytes(),
                     ListingStatus::ok,
                     3,
                     {{a, CommentWhere::beforeFrame, 1, "first"},
                      {b2, CommentWhere::beforeFrame, 3, "second"},
                      {c, CommentWhere::afterLastFrame, 0, "last"}},
                     {}});
  }
  {
    GifBuilder g;
    g.header().image().trailer();
    const std::int64_t junk = at(g);
    // Zeros before the junk and 0x1A bytes after it are padding and stay out of the warning: of
    // the 9 bytes behind the trailer it covers only the 4 of JUNK, starting 2 bytes in.
    g.filler(2, 0x00).raw("JUNK").filler(3, 0x1A);
    cases.push_back({"junk behind the trailer",
                     g.bytes(),
                     ListingStatus::ok,
                     1,
                     {},
                     {{"trailing-data", junk + 2, 4}}});
  }
  {
    GifBuilder g;
    g.header().image().trailer().filler(2, 0x00);
    const std::int64_t c = at(g);
    // The comment takes 10 bytes: two to open it, a length byte, six letters and the closing zero.
    // The X therefore stands at c + 10 and is the only byte reported as trailing data; the comment
    // itself is listed and not warned about.
    g.comment("hidden").raw("X");
    cases.push_back({"a comment behind the trailer",
                     g.bytes(),
                     ListingStatus::ok,
                     1,
                     {{c, CommentWhere::afterTrailer, 0, "hidden"}},
                     {{"trailing-data", c + 10, 1}}});
  }
  {
    GifBuilder g;
    g.header();
    std::vector<Expected> comments;
    for (int i = 1; i <= 12; ++i) {
      // Twelve comments reach two-digit numbers, where an order by text would put c10 before c2.
      // All of them stand before frame 1, since no image comes between them.
      comments.push_back({at(g), CommentWhere::beforeFrame, 1, "c" + std::to_string(i)});
      g.comment("c" + std::to_string(i));
    }
    g.image().trailer();
    cases.push_back({"twelve comments", g.bytes(), ListingStatus::ok, 1, comments, {}});
  }
  {
    GifBuilder g;
    g.header().image();
    const std::int64_t e = at(g);
    // An empty comment is listed with its data present but empty, which differs from data that was
    // not kept.
    g.emptyComment();
    const std::int64_t bin = at(g);
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end.
    g.comment(std::string("\x00\xff\x01", 3));
    const std::int64_t utf = at(g);
    g.comment("gr\xc3\xbc\xc3\x9f");
    const std::int64_t split = at(g);
    // Two sub-blocks of 2 and 1 bytes make one comment, "abc", of length 3.
    g.commentBlocks({"ab", "c"});
    g.trailer();
    cases.push_back({"empty, binary, UTF-8 and split comments",
                     g.bytes(),
                     ListingStatus::ok,
                     1,
                     {{e, CommentWhere::afterLastFrame, 0, ""},
                      {bin, CommentWhere::afterLastFrame, 0, std::string("\x00\xff\x01", 3)},
                      {utf, CommentWhere::afterLastFrame, 0, "gr\xc3\xbc\xc3\x9f"},
                      {split, CommentWhere::afterLastFrame, 0, "abc"}},
                     {}});
  }
  {
    GifBuilder g;
    g.header();
    const std::int64_t c = at(g);
    g.comment("kept");
    const std::int64_t image = at(g);
    // The last byte announces a sub-block of 2 bytes and the file ends there. The frame still
    // counts, so the comment ahead of it is placed before frame 1, and the warning points at the
    // start of the image.
    g.raw(Bytes{0x2C, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02});  // cut in its data
    cases.push_back({"a file cut short in an image",
                     g.bytes(),
                     ListingStatus::damaged,
                     1,
                     {{c, CommentWhere::beforeFrame, 1, "kept"}},
                     {{"cut-short", image}}});
  }
  {
    GifBuilder g;
    g.header().image();
    const std::int64_t stray = at(g);
    // U is 0x55, which opens no GIF block. From there on the block structure is lost: the comment
    // behind it is still found, but as unstructured, and the one warning is for the stray byte.
    g.raw("U");
    const std::int64_t c = at(g);
    g.comment("after stray").trailer();
    cases.push_back({"a stray byte",
                     g.bytes(),
                     ListingStatus::damaged,
                     1,
                     {{c, CommentWhere::unstructured, 0, "after stray"}},
                     {{"stray-byte", stray}}});
  }
  {
    GifBuilder g;
    g.header().image();
    // The warning stands where the trailer should have been, which is the file's size, one past
    // its last byte.
    const std::int64_t end = at(g);
    cases.push_back(
        {"no trailer", g.bytes(), ListingStatus::damaged, 1, {}, {{"no-trailer", end}}});
  }
  {
    // A comment's bytes inside image data are image data.
    GifBuilder g;
    // Read as a block, these five bytes would be a comment holding "A". Neither the listing nor
    // the search may report it.
    g.header().imageWithData({0x21, 0xFE, 0x01, 0x41, 0x00}).trailer();
    cases.push_back({"a pair inside image data", g.bytes(), ListingStatus::ok, 1, {}, {}});
  }
  return cases;
}

// Writes the bytes over t.gif and lists that file. The file stays in the directory afterwards, so
// a test can open it again or hand the directory to searchedOffsets.
FileListing listed(const TempDir& dir, const Bytes& bytes, bool wantData = true) {
  dir.write("t.gif", bytes);
  std::optional<File> gif = File::openReadOnly(dir.file("t.gif"), NameForm::host);
  EXPECT_TRUE(gif.has_value());
  return readListing(*gif, gif->sizeAtOpen(), "t.gif", wantData);
}

// The comments the searches find, in their order.
std::vector<std::int64_t> searchedOffsets(const TempDir& dir) {
  std::optional<File> gif = File::openReadOnly(dir.file("t.gif"), NameForm::host);
  ChunkReader reader(*gif, gif->sizeAtOpen());
  // Takes no notice of progress and never asks to stop, so the search runs to the end of the file.
  struct NoSteps final : ChunkSteps {
    void begin(std::int64_t, std::int64_t, std::int64_t) override {}
    bool goOn() override { return true; }
  } steps;
  std::vector<std::int64_t> offsets;
  searchComments(
      reader, SIZE_MAX, [&](const CommentSpot& s) { offsets.push_back(s.startOffset); }, steps);
  return offsets;
}

TEST(FileListing, LayoutsOfCommentsFramesAndEnds) {
  TempDir dir;
  for (const LayoutCase& c : layoutCases()) {
    SCOPED_TRACE(c.name);
    const FileListing l = listed(dir, c.file);
    EXPECT_EQ(c.status, l.status);
    EXPECT_EQ(static_cast<std::int64_t>(c.file.size()), l.size);
    EXPECT_EQ("89a", l.version);
    EXPECT_EQ(1, l.width.value_or(-1));
    EXPECT_EQ(1, l.height.value_or(-1));
    EXPECT_EQ(c.frames, l.frames);
    // Stops the test on a different count, since the loop below indexes both lists with one index.
    // The warnings are guarded the same way.
    ASSERT_EQ(c.comments.size(), l.comments.size());
    std::vector<std::int64_t> offsets;
    for (std::size_t i = 0; i < c.comments.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const Expected& e = c.comments[i];
      const ListedComment& got = l.comments[i];
      EXPECT_EQ(e.offset, got.offset);
      EXPECT_EQ(e.where, got.where);
      if (e.where == CommentWhere::beforeFrame) {
        EXPECT_EQ(e.frame, got.frame);
      }
      EXPECT_EQ(static_cast<std::int64_t>(e.data.size()), got.length);
      EXPECT_EQ(e.data, got.data.value_or("(not kept)"));
      offsets.push_back(got.offset);
    }
    // The search reads the file that listed() has just written for this case, and it must give the
    // same offsets in the same order, including comments behind the trailer or after a stray byte.
    EXPECT_EQ(searchedOffsets(dir), offsets);
    ASSERT_EQ(c.warnings.size(), l.warnings.size());
    for (std::size_t i = 0; i < c.warnings.size(); ++i) {
      EXPECT_EQ(c.warnings[i].code, l.warnings[i].code);
      EXPECT_EQ(c.warnings[i].offset, l.warnings[i].offset);
      EXPECT_EQ(c.warnings[i].length, l.warnings[i].length);
    }
  }
}

TEST(FileListing, ExtensionsCountedAndApplicationsNamedInFileOrder) {
  TempDir dir;
  // A plain text extension: a 12-byte header, a sub-block holding "hi" and the closing zero.
  const Bytes plainText = {0x21, 0x01, 0x0C, 0, 0, 0,    0,   1,   0,   1,
                           0,    1,    1,    0, 0, 0x02, 'h', 'i', 0x00};
  GifBuilder g;
  g.header()
      .raw(kNetscape)
      .raw(application("XMP DataXMP", {'<', 'x', '/', '>'}))
      .raw(kGraphicControl)
      .image()
      .raw(application("ICCRGBG1012", {1, 2, 3}))
      .raw(plainText)
      .comment("c")
      .trailer();
  const FileListing l = listed(dir, g.bytes());
  EXPECT_EQ(ListingStatus::ok, l.status);
  EXPECT_EQ(1, l.graphicControls);
  EXPECT_EQ(1, l.plainTexts);
  EXPECT_EQ((std::vector<std::string>{"NETSCAPE2.0", "XMP DataXMP", "ICCRGBG1012"}),
            l.applicationIds);
  ASSERT_EQ(1u, l.comments.size());
  // The plain text extension between the image and the comment is no frame, so the comment still
  // comes after the last one.
  EXPECT_EQ(CommentWhere::afterLastFrame, l.comments[0].where);
}

TEST(FileListing, BlankAsTheViewsJudgeIt) {
  TempDir dir;
  // Spaces, tabs, line ends and the control bytes 7, 8 and 0x1A together make a blank comment; one
  // visible letter is enough to make it not blank.
  const FileListing l = listed(
      dir, GifBuilder().header().comment(" \t\r\n\x07\x08\x1a").comment(" x ").trailer().bytes());
  ASSERT_EQ(2u, l.comments.size());
  EXPECT_TRUE(l.comments[0].blank);
  EXPECT_FALSE(l.comments[1].blank);
}

// Three bytes are too short for a signature and GIF88a is no known version, so neither is a GIF.
// The bare six bytes of GIF87a are one, but a damaged one: the version is known while the width is
// absent, not zero.
TEST(FileListing, SignatureDecidesWhatIsAGif) {
  TempDir dir;
  EXPECT_EQ(ListingStatus::notGif, listed(dir, Bytes{'G', 'I', 'F'}).status);
  EXPECT_EQ(ListingStatus::notGif, listed(dir, Bytes{'G', 'I', 'F', '8', '8', 'a', 0, 0}).status);
  const FileListing bare = listed(dir, GifBuilder().raw("GIF87a").bytes());
  EXPECT_EQ(ListingStatus::damaged, bare.status);
  EXPECT_EQ("87a", bare.version);
  EXPECT_FALSE(bare.width.has_value());
}

TEST(FileListing, LargeCommentsAreReadAgainRatherThanKept) {
  TempDir dir;
  // 3 MiB. The listing keeps the entry but leaves its data out, while the small comment after it
  // is still kept. readCommentData must then give back the same bytes from the file.
  const std::string big(3 << 20, 'z');
  const FileListing l =
      listed(dir, GifBuilder().header().comment(big).comment("small").trailer().bytes());
  ASSERT_EQ(2u, l.comments.size());
  EXPECT_FALSE(l.comments[0].data.has_value());
  EXPECT_EQ("small", l.comments[1].data.value_or(""));
  std::optional<File> gif = File::openReadOnly(dir.file("t.gif"), NameForm::host);
  EXPECT_EQ(big, readCommentData(*gif, l.comments[0]));
}

// A file with more comments than a listing holds: none is held, and every one is found
// again, in the searches' order, as the record is written.
TEST(FileListing, CommentsBeyondWhatIsHeldAreFoundAgain) {
  TempDir dir;
  GifBuilder g;
  g.header().image();
  // Ten more than the listing holds. Each comment is its own number, so its length shows which one
  // it may be: number 9 has length 1 and number 10 has length 2.
  for (std::size_t i = 0; i < kMostHeldComments + 10; ++i) g.comment(std::to_string(i));
  g.trailer();
  const FileListing l = listed(dir, g.bytes());
  EXPECT_TRUE(l.commentsDropped);
  EXPECT_TRUE(l.comments.empty());
  // The count covers every comment in the file, although the list itself is empty.
  EXPECT_EQ(static_cast<std::int64_t>(kMostHeldComments + 10), l.commentCount);
  std::optional<File> gif = File::openReadOnly(dir.file("t.gif"), NameForm::host);
  std::vector<std::int64_t> offsets;
  std::size_t i = 0;
  forEachComment(*gif, l, [&](const ListedComment& c) {
    EXPECT_EQ(CommentWhere::afterLastFrame, c.where);
    EXPECT_EQ(static_cast<std::int64_t>(std::to_string(i++).size()), c.length);
    offsets.push_back(c.offset);
  });
  EXPECT_EQ(searchedOffsets(dir), offsets);
}

}  // namespace
}  // namespace gifscrib
