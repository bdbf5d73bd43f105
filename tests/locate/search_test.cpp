// The two searches on the same files: where comments lie relative to the chunks, what
// the searches show and that they leave the file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "locate/all_comments.h"
#include "locate/chunk_reader.h"
#include "locate/last_comment.h"
#include "ops/extract.h"
#include "support/corpus.h"
#include "support/gif_builder.h"
#include "support/run_on_file.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::RunOnFile;
using test::TempDir;

// Whether the blocks of a placed file can be followed: with 0x00 filler they can (single
// 0x00 bytes between blocks), and a 0x21 0xFE is a comment only where a block may start;
// filler of 0x01, a byte that starts no block, leaves every valid pair a comment.
enum class Blocks { followed, lost };

// fileSize bytes: the signature, filler (a logical screen without a colour table, then
// more of it), the given pieces at their offsets and the trailer as the last byte.
Bytes placed(std::size_t fileSize, const std::vector<std::pair<std::size_t, Bytes>>& pieces,
             Blocks blocks = Blocks::lost) {
  Bytes b(fileSize, blocks == Blocks::lost ? 0x01 : 0x00);
  const std::string sig = "GIF89a";
  std::copy(sig.begin(), sig.end(), b.begin());
  for (const auto& [at, piece] : pieces)
    std::copy(piece.begin(), piece.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  b.back() = 0x3B;
  return b;
}

const Bytes kAbc = {0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00};

// A comment of n full sub-blocks of 'a', a short one and the terminator.
Bytes longComment(int fullBlocks) {
  Bytes b{0x21, 0xFE};
  for (int i = 0; i < fullBlocks; ++i) {
    b.push_back(0xFF);
    b.insert(b.end(), 255, 'a');
  }
  b.insert(b.end(), {0x01, 'z', 0x00});
  return b;
}

std::vector<std::int64_t> tableOffsets(const CommentTable& table) {
  std::vector<std::int64_t> out;
  for (int i = 1; i <= table.commentsFound; ++i) out.push_back(table.spots[i].startOffset);
  return out;
}

struct Placement {
  const char* name;
  std::size_t fileSize;
  std::vector<std::pair<std::size_t, Bytes>> pieces;
  std::vector<std::int64_t> comments;  // start offsets of the valid pairs, in order
  // Where the filler is followed as blocks, when the comments differ from those above.
  std::optional<std::vector<std::int64_t>> walked = std::nullopt;
};

// Chunks of a 30000-byte file: 6..10245, 10246..20485, 20486..29999. The cases named
// backward are where chunks counted from the end of the file would meet: no seam of the
// searches, which both read from the start, but kept as places a search must not miss.
const Placement kPlacements[] = {
    {"right after the byte that starts no block", 30000, {{14, kAbc}}, {14}},
    {"near the end", 30000, {{29990, kAbc}}, {29990}},
    {"forward seam", 30000, {{10245, kAbc}}, {10245}},
    {"forward seam, second", 30000, {{20485, kAbc}}, {20485}},
    {"label on the last byte of a forward chunk", 30000, {{10244, kAbc}}, {10244}},
    {"first byte of a forward chunk", 30000, {{10246, kAbc}}, {10246}},
    {"straddles a forward chunk end", 30000, {{10242, kAbc}}, {10242}},
    {"backward seam", 30000, {{19759, kAbc}}, {19759}},
    {"backward seam, second", 30000, {{9519, kAbc}}, {9519}},
    {"label on the last byte of a backward chunk", 30000, {{19758, kAbc}}, {19758}},
    {"first byte of a backward chunk", 30000, {{19760, kAbc}}, {19760}},
    {"runs across several chunks", 30000, {{9000, longComment(60)}}, {9000}},
    {"run of 0x21 before the label",
     30000,
     {{500, Bytes{0x21, 0x21, 0x21}}, {503, Bytes(kAbc.begin() + 1, kAbc.end())}},
     {502},
     // The first 0x21 starts an extension labelled 0x21 whose sub-block holds the rest.
     std::vector<std::int64_t>{}},
    {"two in one chunk", 30000, {{100, kAbc}, {200, kAbc}}, {100, 200}},
    {"invalid pair above a valid one in its chunk",
     30000,
     {{25000, kAbc}, {26000, Bytes{0x21, 0xFE, 0x05, 'a', 0x00, 'b', 'c', 'd'}}},
     {25000},
     // Between blocks it is a comment whose data holds a 0x00.
     std::vector<std::int64_t>{25000, 26000}},
    {"seam below an invalid pair of the upper chunk",
     30000,
     {{19759, kAbc}, {21000, Bytes{0x21, 0xFE, 0x05, 'a', 0x00, 'b', 'c', 'd'}}},
     {19759},
     std::vector<std::int64_t>{19759, 21000}},
    {"a pair inside a comment's text is none",
     30000,
     {{1000, Bytes{0x21, 0xFE, 0x06, 'x', 0x21, 0xFE, 0x01, 'y', 0x00, 0x00}}},
     {1000}},
    {"pairs that fail the validation",
     30000,
     {{700, Bytes{0x21, 0xFE, 0x02, 0x00, 0x05}}, {15000, Bytes{0x21, 0xFE, 0xF0}}},
     {},
     std::vector<std::int64_t>{700, 15000}},
    // Blocks of 24 chunks are read from 6 (the next at 245766); the cases named backward
    // are where blocks that ended at the end of the file and grew from one chunk would
    // meet (589760 .. 599999, then 569280 ..).
    {"across the edge of a forward block", 600000, {{245763, kAbc}}, {245763}},
    {"forward seam at the edge of a block", 600000, {{245765, kAbc}}, {245765}},
    {"backward seam at the edge of a block", 600000, {{589759, kAbc}}, {589759}},
    {"across the edge of a backward block", 600000, {{569277, kAbc}}, {569277}},
    {"in several blocks",
     600000,
     {{100, kAbc}, {300000, kAbc}, {599000, kAbc}},
     {100, 300000, 599000}},
    {"one chunk: 10246 bytes", 10246, {{14, kAbc}}, {14}},
    {"two chunks: 10247 bytes, comment in the first", 10247, {{14, kAbc}}, {14}},
    {"two chunks: 10247 bytes, comment at the seam", 10247, {{10239, kAbc}}, {10239}},
};

TEST(Searches, FindTheSameCommentsWhereverTheChunksFall) {
  for (const Placement& c : kPlacements) {
    for (const Blocks blocks : {Blocks::lost, Blocks::followed}) {
      SCOPED_TRACE(std::string(c.name) + (blocks == Blocks::lost ? ", blocks lost" : ", blocks"));
      const std::vector<std::int64_t>& comments =
          blocks == Blocks::followed && c.walked ? *c.walked : c.comments;
      TempDir dir;
      const Bytes bytes = placed(c.fileSize, c.pieces, blocks);
      dir.write("PIC.GIF", bytes);
      RunOnFile last("PIC.GIF");
      ASSERT_TRUE(last.call(findLastComment));
      EXPECT_EQ(comments.empty() ? 0 : comments.back(), last.run.lastComment.startOffset);
      RunOnFile all("PIC.GIF");
      ASSERT_TRUE(all.call(findAllComments));
      EXPECT_EQ(comments, tableOffsets(all.run.commentTable));
      EXPECT_EQ(bytes, dir.read("PIC.GIF"));  // the searches never write the file
    }
  }
}

// Image data that holds a 0x21 0xFE pair whose supposed sub-blocks end as a comment's do.
Bytes imageWithPhantom() {
  Bytes data(40, 0x07);
  const Bytes phantom = {0x21, 0xFE, 0x01, 0x41, 0x00};
  std::copy(phantom.begin(), phantom.end(), data.begin() + 10);
  return GifBuilder().imageWithData(data).bytes();
}

struct Layout {
  const char* name;
  Bytes file;
  std::vector<std::int64_t> comments;  // start offsets, in file order
};

std::vector<Layout> layouts() {
  const Bytes phantom = imageWithPhantom();
  const auto at = [](const GifBuilder& b) { return static_cast<std::int64_t>(b.size()); };
  GifBuilder lost;  // a byte that starts no block, then a comment, then blocks again
  lost.header().comment("one").raw(Bytes{0x41});
  const std::int64_t two = at(lost);
  lost.comment("two").raw(phantom);
  const std::int64_t three = at(lost);
  lost.comment("three").trailer();
  GifBuilder junk;
  junk.header().image().trailer().raw(std::string("junk"));
  const std::int64_t behind = at(junk);
  junk.comment("behind").trailer();
  GifBuilder twice;  // two embeddings with /t+
  twice.header().image().raw(Bytes{0x00});
  const std::int64_t first = at(twice);
  twice.comment("x").raw(Bytes{0x00});
  const std::int64_t second = at(twice);
  twice.comment("y").trailer();
  // An image cut short in its second chunk, and a comment put behind the cut: the pair
  // rule holds from the image's start, in the chunk before.
  Bytes longData(30000, 0x07);
  const Bytes phantomPair = {0x21, 0xFE, 0x01, 0x41, 0x00};
  std::copy(phantomPair.begin(), phantomPair.end(), longData.begin() + 20);
  GifBuilder cut;
  cut.header().raw(GifBuilder().imageWithData(longData).bytes());
  Bytes cutBytes = cut.bytes();
  cutBytes.resize(13 + 11 + 256 * 60 + 100);
  const auto cutComment = static_cast<std::int64_t>(cutBytes.size());
  cutBytes = GifBuilder().raw(cutBytes).comment("end").trailer().bytes();
  Bytes bigScreen = GifBuilder().header().bytes();
  bigScreen[10] = 0x87;  // a global colour table of 768 bytes, which the file lacks
  const std::string sig = "GIF89a";
  const auto tiny = [&sig](const Bytes& rest) { return GifBuilder().raw(sig).raw(rest).bytes(); };
  return {
      {"a validating pair inside image data",
       GifBuilder().header().raw(phantom).comment("real").trailer().bytes(),
       {13 + static_cast<std::int64_t>(phantom.size())}},
      {"the same after the last comment",
       GifBuilder().header().comment("real").raw(phantom).trailer().bytes(),
       {13}},
      {"comments embedded behind the trailer's 0x00", twice.bytes(), {first, second}},
      {"junk behind the trailer: pairs there as before", junk.bytes(), {behind}},
      {"a byte that starts no block, then blocks again", lost.bytes(), {13, two, three}},
      {"a comment whose data holds 0x00 bytes",
       GifBuilder().header().commentBlocks({std::string("a\0b", 3)}).image().trailer().bytes(),
       {13}},
      {"an extension without data sub-blocks",
       GifBuilder().header().comment("").image().trailer().bytes(),
       {}},
      {"the empty form", GifBuilder().header().emptyComment().trailer().bytes(), {13}},
      {"an image cut short by the end of the file", cutBytes, {13 + 11 + 1 + 20, cutComment}},
      {"a global colour table past the end: pairs from the screen on",
       GifBuilder().raw(bigScreen).raw(kAbc).trailer().bytes(),
       {13}},
      {"8 bytes", tiny({0x21, 0xFE}), {}},
      {"10 bytes", tiny({0x21, 0xFE, 0x00, 0x00}), {}},
      {"11 bytes: the empty form on a bare signature", tiny({0x21, 0xFE, 0x00, 0x00, 0x3B}), {6}},
      {"12 bytes", tiny({0x21, 0xFE, 0x01, 'x', 0x00, 0x3B}), {6}},
      {"13 bytes: the screen is there", tiny({0x21, 0xFE, 0x02, 'x', 'y', 0x00, 0x3B}), {}},
  };
}

// Both searches take their comments from one list: the comments where the blocks are,
// and the valid pairs where the blocks cannot be followed.
TEST(Searches, FindCommentsWhereTheBlocksAre) {
  for (const Layout& c : layouts()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", c.file);
    RunOnFile all("PIC.GIF");
    ASSERT_TRUE(all.call(findAllComments));
    EXPECT_EQ(c.comments, tableOffsets(all.run.commentTable));
    RunOnFile last("PIC.GIF");
    last.call(findLastComment);
    EXPECT_EQ(c.comments.empty() ? 0 : c.comments.back(), last.run.lastComment.startOffset);
  }
}

TEST(Searches, ACommentWhoseDataHoldsZeroBytes) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder()
                           .header()
                           .commentBlocks({std::string("\0\0", 2), std::string("a\0", 2)})
                           .trailer()
                           .bytes());
  RunOnFile last("PIC.GIF");
  ASSERT_TRUE(last.call(findLastComment));
  EXPECT_EQ(13, last.run.lastComment.startOffset);
  EXPECT_EQ(13 + 8, last.run.lastComment.endOffset);
  EXPECT_EQ(0, last.run.lastComment.blank);  // 0x00 is no blank byte
  EXPECT_EQ(1, last.run.lastComment.beforeTrailer);
}

TEST(Searches, RecordEndOffsetBlankFlagAndTrail) {
  TempDir dir;
  dir.write("PIC.GIF",
            GifBuilder().header().comment("  \r\n").image().emptyComment().trailer().bytes());
  RunOnFile last("PIC.GIF");
  ASSERT_TRUE(last.call(findLastComment));
  const CommentSpot& spot = last.run.lastComment;
  EXPECT_EQ(13 + 8 + 15, spot.startOffset);
  EXPECT_EQ(spot.startOffset + 3, spot.endOffset);
  EXPECT_EQ(1, spot.blank);
  EXPECT_EQ(1, spot.beforeTrailer);

  RunOnFile all("PIC.GIF");
  ASSERT_TRUE(all.call(findAllComments));
  ASSERT_EQ(2, all.run.commentTable.commentsFound);
  const CommentSpot& first = all.run.commentTable.spots[1];
  EXPECT_EQ(13, first.startOffset);
  EXPECT_EQ(13 + 7, first.endOffset);
  EXPECT_EQ(1, first.blank);
  EXPECT_EQ(0, first.beforeTrailer);
}

TEST(Searches, StopAtTheTenthOfTwelveComments) {
  TempDir dir;
  GifBuilder gif;
  gif.header();
  std::vector<std::int64_t> offsets;
  for (int i = 1; i <= 12; ++i) {
    offsets.push_back(static_cast<std::int64_t>(gif.size()));
    gif.comment("comment " + std::to_string(i));
  }
  dir.write("PIC.GIF", gif.trailer().bytes());
  RunOnFile all("PIC.GIF");
  ASSERT_TRUE(all.call(findAllComments));
  EXPECT_EQ(10, all.run.commentTable.commentsFound);
  offsets.resize(10);
  EXPECT_EQ(offsets, tableOffsets(all.run.commentTable));
  ASSERT_TRUE(all.call(reportCommentCount));
  EXPECT_EQ((std::vector<std::string>{"", "PIC.GIF contains more than nine comments."}),
            all.lines());
}

TEST(Searches, RealWorldCommentBeforeTheImage) {
  const Bytes bytes = test::corpusFile("chi.gif");
  TempDir dir;
  dir.write("CHI.GIF", bytes);
  RunOnFile last("CHI.GIF");
  ASSERT_TRUE(last.call(findLastComment));
  RunOnFile all("CHI.GIF");
  ASSERT_TRUE(all.call(findAllComments));
  ASSERT_EQ(1, all.run.commentTable.commentsFound);
  EXPECT_EQ(800, last.run.lastComment.startOffset);
  EXPECT_EQ(last.run.lastComment.startOffset, all.run.commentTable.spots[1].startOffset);
  EXPECT_EQ(last.run.lastComment.endOffset, all.run.commentTable.spots[1].endOffset);
  EXPECT_EQ(0, last.run.lastComment.beforeTrailer);  // the image follows
}

TEST(Searches, WithoutCommentsSayNoCommentsOverTheHeader) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().image().trailer().bytes());
  RunOnFile last("PIC.GIF");
  last.console.write("C:\\>gifscrib pic /v");
  last.console.lineEnd();
  ASSERT_TRUE(last.call(findLastComment));
  EXPECT_EQ((std::vector<std::string>{"C:\\>gifscrib pic /v", "",
                                      "PIC.GIF does not contain any comments."}),
            last.lines());
  EXPECT_EQ(4, last.console.cursorRow());  // on the cleared progress line
  EXPECT_EQ(0, last.run.lastComment.startOffset);

  RunOnFile all("PIC.GIF");
  ASSERT_TRUE(all.call(findAllComments));
  EXPECT_EQ(0, all.run.commentTable.commentsFound);
  ASSERT_TRUE(all.call(reportNoComments));
  EXPECT_EQ((std::vector<std::string>{"", "PIC.GIF does not contain any comments."}), all.lines());
}

TEST(Searches, ShowHeaderAndFinalProgressLine) {
  TempDir dir;
  dir.write("PIC.GIF", placed(30000, {{100, kAbc}}));
  RunOnFile last("PIC.GIF");
  ASSERT_TRUE(last.call(findLastComment));
  EXPECT_EQ(
      (std::vector<std::string>{"", "Searching for last comment in PIC.GIF (Spacebar aborts) ...",
                                "Examining specified GIF file:  68-100 %"}),
      last.lines());
  EXPECT_EQ(1, last.console.cursorColumn());
  EXPECT_EQ(4, last.console.cursorRow());
  RunOnFile all("PIC.GIF");
  ASSERT_TRUE(all.call(findAllComments));
  EXPECT_EQ(
      (std::vector<std::string>{"", "Searching for all comments in PIC.GIF (Spacebar aborts) ...",
                                "Examining specified GIF file:  68-100 %"}),
      all.lines());
}

TEST(Searches, SixByteFileIsNotSearched) {
  TempDir dir;
  dir.write("PIC.GIF", std::string("GIF89a"));
  RunOnFile last("PIC.GIF");
  ASSERT_TRUE(last.call(findLastComment));
  EXPECT_EQ(0, last.run.lastComment.startOffset);
  EXPECT_EQ((std::vector<std::string>{"PIC.GIF does not contain any comments."}), last.lines());
  RunOnFile all("PIC.GIF");
  ASSERT_TRUE(all.call(findAllComments));
  EXPECT_EQ(0, all.run.commentTable.commentsFound);
  EXPECT_EQ(
      (std::vector<std::string>{"", "Searching for all comments in PIC.GIF (Spacebar aborts) ..."}),
      all.lines());
}

// Records each new text of the progress row, so a test sees every chunk's line.
class ProgressConsole : public MemoryConsole {
 public:
  std::vector<std::string> progress;
  int progressRow = 3;

 protected:
  void changed() override {
    const std::string text = rowText(progressRow);
    if (text.rfind("Examining", 0) == 0 && (progress.empty() || progress.back() != text)) {
      progress.push_back(text);
    }
  }
};

std::vector<std::string> progressOf(void (*search)(Run&), const std::string& name) {
  ProgressConsole con;
  Run run(con, {name});
  run.settings.gifName = name;
  run.gifFile = File::openReadWrite(name);
  search(run);
  return con.progress;
}

std::vector<std::string> examining(const std::vector<std::string>& ranges) {
  std::vector<std::string> out;
  for (const std::string& r : ranges) out.push_back("Examining specified GIF file: " + r + " %");
  return out;
}

// Both searches walk the file from its start, so the percentages of both rise.
TEST(Searches, ProgressLinesOfEveryChunk) {
  TempDir dir;
  dir.write("BIG.GIF", placed(100000, {}));
  for (auto search : {findLastComment, findAllComments}) {
    EXPECT_EQ(examining({"  0- 10", " 10- 20", " 20- 30", " 30- 40", " 40- 51", " 51- 61",
                         " 61- 71", " 71- 81", " 81- 92", " 92-100"}),
              progressOf(search, "BIG.GIF"));
  }
  dir.write("TWO.GIF", placed(10247, {}));
  EXPECT_EQ(examining({"  0- 99", "100-100"}), progressOf(findLastComment, "TWO.GIF"));
  EXPECT_EQ(examining({"  0- 99", "100-100"}), progressOf(findAllComments, "TWO.GIF"));
  dir.write("ONE.GIF", placed(10246, {}));
  EXPECT_EQ(examining({"  0-100"}), progressOf(findLastComment, "ONE.GIF"));
  EXPECT_EQ(examining({"  0-100"}), progressOf(findAllComments, "ONE.GIF"));
}

// In a window too narrow for the progress line, each chunk's line wraps, and on the
// bottom row every redraw scrolls the screen, also when the percentages are the same.
TEST(Searches, NarrowWindowCutsTheProgressLineToOneRow) {
  TempDir dir;
  const std::size_t size = 10000000;  // 977 chunks, about ten to a percentage
  dir.write("BIG.GIF", placed(size, {}));
  MemoryConsole con(30, 25);
  for (int i = 0; i < 25; ++i) con.lineEnd();
  gifscrib::Run run(con, {"BIG.GIF"});
  run.settings.gifName = "BIG.GIF";
  run.gifFile = File::openReadWrite("BIG.GIF");
  const std::size_t before = con.scrolledRows().size();
  findAllComments(run);
  // The line end before the header, its two rows, and the line ends after it and after
  // the progress line scrolled; no chunk's progress scrolls.
  EXPECT_EQ(before + 5, con.scrolledRows().size());
  EXPECT_EQ("Examining specified GIF file:", con.rowText(24));
  EXPECT_EQ(1, con.cursorColumn());
  EXPECT_EQ(25, con.cursorRow());
}

TEST(Searches, AnyWaitingKeyAbortsAndStaysQueued) {
  for (auto search : {findLastComment, findAllComments}) {
    TempDir dir;
    dir.write("BIG.GIF", placed(100000, {{50, kAbc}}));
    RunOnFile r("BIG.GIF");
    r.console.pushKeys({'q'});
    EXPECT_FALSE(r.call(search));
    EXPECT_EQ(0, r.exitCode);
    const std::vector<std::string> lines = r.lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("Examining specified GIF file: ", lines[2].substr(0, 30));
    EXPECT_EQ("Abort chosen.", lines[3]);
    ASSERT_TRUE(r.console.keyWaiting());
    EXPECT_EQ('q', r.console.readKey());
  }
}

TEST(Searches, KeyAbortsEvenWhenTheSearchHasEnded) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().comment("hello").trailer().bytes());
  for (auto search : {findLastComment, findAllComments}) {
    RunOnFile r("PIC.GIF");
    r.console.pushKeys({' '});
    EXPECT_FALSE(r.call(search));
    EXPECT_EQ("Abort chosen.", r.lines().back());
    EXPECT_TRUE(r.console.keyWaiting());
  }
}

struct TrailCase {
  const char* name;
  Bytes after;        // the bytes after the comment's terminator, to the end of the file
  int beforeTrailer;  // -1: the file terminates abnormally
};

const TrailCase kTrails[] = {
    {"trailer is the last byte", {0x3B}, 1},
    {"padding, trailer, filler", {0x00, 0x00, 0x3B, 0x1A, 0x00}, 1},
    {"trailer then end-of-file marks", {0x3B, 0x1A, 0x1A}, 1},
    {"trailer then another byte", {0x3B, 0x00, 0x1A, 0x41}, 0},
    {"trailer then another extension", {0x3B, 0x21, 0xF9, 0x04, 0, 0, 0, 0, 0}, 0},
    {"an image follows", {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B}, 0},
    {"only 0x00 bytes follow", {0x00, 0x00, 0x00}, -1},
    {"0x00 bytes and one stray byte", {0x00, 0x00, 0x41}, -1},
    {"exactly one stray byte", {0x41}, -1},
};

TEST(CheckTrail, DecidesWhatFollowsTheLastComment) {
  for (const TrailCase& c : kTrails) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", GifBuilder().header().comment("abc").raw(c.after).bytes());
    RunOnFile r("PIC.GIF");
    const bool returned = r.call(findLastComment);
    if (c.beforeTrailer < 0) {
      EXPECT_FALSE(returned);
      EXPECT_EQ((std::vector<std::string>{
                    "", "Searching for last comment in PIC.GIF (Spacebar aborts) ...",
                    "PROBLEM: The specified GIF file terminates abnormally."}),
                r.lines());
    } else {
      ASSERT_TRUE(returned);
      EXPECT_EQ(13, r.run.lastComment.startOffset);
      EXPECT_EQ(c.beforeTrailer, r.run.lastComment.beforeTrailer);
    }
  }
}

TEST(CheckTrail, ReadsPastLongPadding) {
  TempDir dir;
  dir.write(
      "PIC.GIF",
      GifBuilder().header().comment("abc").filler(3000, 0x00).trailer().filler(2500, 0x1A).bytes());
  RunOnFile r("PIC.GIF");
  ASSERT_TRUE(r.call(findLastComment));
  EXPECT_EQ(1, r.run.lastComment.beforeTrailer);
}

// A sparse file past 4 GiB with its only comment near the end: offsets, percentages and
// the extraction all take the 64-bit path.
TEST(Searches, LastCommentOfAFilePastFourGigabytes) {
  TempDir dir;
  const std::int64_t fileSize = (std::int64_t{1} << 32) + 30000;
  const std::int64_t commentAt = fileSize - 100;
  {
    std::ofstream out(dir.file("HUGE.GIF"), std::ios::binary);
    out << "GIF89a";
  }
  std::error_code ec;
  std::filesystem::resize_file(dir.file("HUGE.GIF"), static_cast<std::uintmax_t>(fileSize), ec);
  struct stat st {};
  if (ec || stat(dir.file("HUGE.GIF").c_str(), &st) != 0 || st.st_blocks * 512 > (1 << 24)) {
    GTEST_SKIP() << "the file system cannot make sparse files";
  }
  {
    std::fstream io(dir.file("HUGE.GIF"), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(commentAt);
    const std::string comment = "\x21\xFE\x05hello";
    io.write(comment.data(), static_cast<std::streamsize>(comment.size()));
    io.put('\0');
    io.seekp(fileSize - 1);
    io.put('\x3B');
  }
  RunOnFile r("HUGE.GIF");
  r.run.settings.extractLast = 1;
  ASSERT_TRUE(r.call(findLastComment));
  EXPECT_EQ(commentAt, r.run.lastComment.startOffset);
  EXPECT_EQ(commentAt + 8, r.run.lastComment.endOffset);
  EXPECT_EQ(1, r.run.lastComment.beforeTrailer);
  EXPECT_EQ("Examining specified GIF file:  99-100 %", r.lines().at(2));
  ASSERT_TRUE(r.call(extractComment));
  EXPECT_EQ((Bytes{'h', 'e', 'l', 'l', 'o'}), dir.read("X1.TXT"));
}

}  // namespace
}  // namespace gifscrib
