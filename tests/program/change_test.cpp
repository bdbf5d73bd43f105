// Whole runs of the program that change a GIF file: removal with its hand-over, backups
// before a change, embedding after the cleanup, and a comment read back by other readers.
#include <gtest/gtest.h>

#include "support/corpus.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

using Lines = std::vector<std::string>;

// Keys are given when the program prompts, and a nonzero exit code is reported here, so the
// callers compare only the screen lines and the files.
Lines runWith(const std::vector<std::string>& args, std::initializer_list<int> keys) {
  const test::ProgramRun r = test::runProgram(args, keys, test::KeyTiming::atPrompts);
  EXPECT_EQ(0, r.exitCode);
  return r.lines();
}

TEST(RemovalRun, HandsANumberedRemovalOfTheLastCommentOver) {
  TempDir dir;
  GifBuilder g;
  g.header().image().comment("one").comment("two");
  // The size before a block is added is the offset where it starts.
  const std::size_t third = g.size();
  g.comment("three").trailer();
  dir.write("PIC.GIF", g.bytes());

  // Comment 3 turns out to be the last, so the numbered removal passes to the last-comment search,
  // which asks before it cuts.
  EXPECT_EQ((Lines{"", "Searching for all comments in PIC.GIF (Spacebar aborts) ...",
                   "ATTENTION: The comment specified is the LAST COMMENT ...", "",
                   "Searching for last comment in PIC.GIF (Spacebar aborts) ...",
                   "ATTENTION! About to TRUNCATE specified GIF file from comment beginning:", "",
                   "three", "", "Press  y  to continue or any other key to abort.",
                   "PIC.GIF truncated from start of Last Comment."}),
            runWith({"pic", "/r3"}, {'y'}));
  // The cut falls at the third comment's first byte and takes the old terminator with it, so a new
  // 0x3B has to follow.
  Bytes expected(g.bytes().begin(), g.bytes().begin() + static_cast<long>(third));
  expected.push_back(0x3B);
  EXPECT_EQ(expected, dir.read("PIC.GIF"));
}

TEST(RemovalRun, AnErasedCommentIsBlankTheNextTime) {
  TempDir dir;
  // An image follows the comment, so cutting there would lose it; the five letters are overwritten
  // with five spaces and the file keeps its length.
  const Bytes before = GifBuilder().header().image().comment("hello").image().trailer().bytes();
  dir.write("CAT.GIF", before);
  const Bytes after = GifBuilder().header().image().comment("     ").image().trailer().bytes();

  const Lines first = runWith({"cat", "/r"}, {'y'});
  EXPECT_EQ("Last comment erased (unsafe to remove by truncation).", first.back());
  EXPECT_EQ(after, dir.read("CAT.GIF"));
  EXPECT_EQ((Lines{"", "Searching for last comment in CAT.GIF (Spacebar aborts) ...",
                   "NOTE: The Last Comment is already blank and unsafe to remove by truncation."}),
            runWith({"cat", "/r"}, {'y'}));
  EXPECT_EQ(after, dir.read("CAT.GIF"));
}

// Each run's backup holds the file as that run found it; the numbers go up.
// A file cut short inside an image, whose data holds bytes that read as comments: an
// image descriptor, the code size, a sub-block that promises 255 bytes, and what follows.
Bytes cutImage(const std::string& data) {
  GifBuilder g;
  g.header().raw(Bytes{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02, 0xFF}).raw(data);
  return g.bytes();
}

// A removal never blanks what may be image data: a comment found inside an image cut short
// is removed only where nothing but the trailer and filler follows it (the cut then takes
// nothing of the image); otherwise the file stays as it is.
TEST(RemovalRun, LeavesACommentInsideAnImageCutShortAlone) {
  const std::string comment = std::string(
      "\x21\xFE\x03"
      "abc\x00",
      7);
  const std::string second = std::string(
      "\x21\xFE\x02"
      "de\x00",
      6);
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> args;
  };
  const Case refused[] = {
      {"the last comment, image data behind it", "LZW" + comment + "more LZW data", {"pic", "/rx"}},
      {"asked with a prompt", "LZW" + comment + "more LZW data", {"pic", "/r"}},
      {"a trailer and more behind it",
       "LZW" + comment +
           "\x3B"
           "data",
       {"pic", "/rx"}},
      {"a numbered one, a comment behind it", "LZW" + comment + second + "x", {"pic", "/r1"}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes before = cutImage(c.data);
    dir.write("PIC.GIF", before);
    const test::ProgramRun r = test::runProgram(c.args, {'y'}, test::KeyTiming::atPrompts);
    ASSERT_FALSE(r.lines().empty());
    EXPECT_EQ("PROBLEM: The comment lies in damaged image data and is left as it is.",
              r.lines().back());
    EXPECT_EQ(before, dir.read("PIC.GIF"));
  }

  // Only the trailer and filler behind it: the cut leaves the image as it was before.
  TempDir dir;
  const Bytes before = cutImage("LZW" + comment + std::string("\x3B\x00\x1A", 3));
  dir.write("PIC.GIF", before);
  const Lines lines = runWith({"pic", "/rx"}, {});
  EXPECT_EQ("PIC.GIF truncated from start of Last Comment.", lines.back());
  Bytes expected = cutImage("LZW");
  expected.push_back(0x3B);
  EXPECT_EQ(expected, dir.read("PIC.GIF"));
}

// Each run's backup holds the file as that run found it; the numbers go up.
TEST(BackupRun, EachBackupHoldsTheFileBeforeItsRunChangedIt) {
  TempDir dir;
  GifBuilder g;
  g.header().image().comment("one");
  const std::size_t second = g.size();
  g.comment("two").trailer();
  const Bytes original = g.bytes();
  dir.write("CAT.GIF", original);
  Bytes afterFirst(original.begin(), original.begin() + static_cast<long>(second));
  afterFirst.push_back(0x3B);

  // With no keys supplied, /rx has to remove the comment without a prompt.
  const Lines screen = runWith({"cat", "/b", "/rx"}, {});
  ASSERT_GE(screen.size(), 3u);
  EXPECT_EQ((Lines{"", "Making backup CAT.BK1 of CAT.GIF ...", "Completed."}),
            Lines(screen.begin(), screen.begin() + 3));
  // The options are in the other order, yet the backup still comes before the removal: CAT.BK2
  // holds the file with one comment left.
  runWith({"cat", "/rx", "/b"}, {});
  EXPECT_EQ(original, dir.read("CAT.BK1"));
  EXPECT_EQ(afterFirst, dir.read("CAT.BK2"));
  EXPECT_EQ(GifBuilder().header().image().trailer().bytes(), dir.read("CAT.GIF"));
}

TEST(EmbeddingRun, CleansTheEndFirstAndStampsQuietly) {
  TempDir dir;
  const Bytes gif =
      GifBuilder().header("GIF87a").image().trailer().raw(Bytes{0x1A, 0x00, 0x1A}).bytes();
  dir.write("E.GIF", gif);
  // /89 changes the header without a line on the screen.
  EXPECT_EQ(
      (Lines{"", "Removing extraneous bytes (beyond GIF terminator) from specified GIF file  ...",
             "Embedding  \" text \"  in E.GIF ...", "Completed."}),
      runWith({"e", "\"abc\"", "/c", "/89"}, {}));
  Bytes expected = GifBuilder().header("GIF89a").image().bytes();
  // 0x21 0xFE opens a comment, 0x03 counts its three bytes, 0x00 ends it and 0x3B ends the file;
  // the old terminator and the bytes after it are gone.
  expected.insert(expected.end(), {0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00, 0x3B});
  EXPECT_EQ(expected, dir.read("E.GIF"));
}

// A text that holds "/a" (an address, a path) is embedded like any other.
TEST(EmbeddingRun, ATextHoldingSlashAIsNoScan) {
  for (const std::string& text :
       {std::string("https://example.com/about"), std::string("Acme/Art and /a")}) {
    SCOPED_TRACE(text);
    TempDir dir;
    dir.write("E.GIF", GifBuilder().header().image().trailer().bytes());
    std::vector<std::string> args{"e"};
    std::size_t start = 0;
    for (std::size_t blank = text.find(' ');; blank = text.find(' ', start)) {
      args.push_back(text.substr(start, blank - start));
      if (blank == std::string::npos) break;
      start = blank + 1;
    }
    args[1] = "\"" + args[1];
    args.back() += "\"";
    EXPECT_EQ((Lines{"", "Embedding  \" text \"  in E.GIF ...", "Completed."}), runWith(args, {}));
    Bytes expected = GifBuilder().header().image().bytes();
    expected.insert(expected.end(), {0x21, 0xFE, static_cast<std::uint8_t>(text.size())});
    expected.insert(expected.end(), text.begin(), text.end());
    expected.insert(expected.end(), {0x00, 0x3B});
    EXPECT_EQ(expected, dir.read("E.GIF"));
  }
}

// Final data of more than 255 bytes is split so that every reader gets it whole: this
// program's extraction, and gifsicle when it is installed.
TEST(EmbeddingRun, ALongFinalSubBlockReadsBackWhole) {
  TempDir dir;
  dir.write("STAR.GIF", test::corpusFile("star.gif"));
  // With nine line ends of two bytes each, the final data is 253 + 18 = 271 bytes, too long for
  // one sub-block, whose length byte stops at 255.
  const std::string text(253, 'x');
  dir.write("T.TXT", text);
  runWith({"star", "t.txt", "/s9", "/e9"}, {});
  std::string crlf9;
  for (int i = 0; i < 9; ++i) crlf9 += "\r\n";
  const std::string stored = crlf9 + text + crlf9;

  runWith({"star", "/x"}, {});
  const Bytes extracted = dir.read("X1.TXT");
  EXPECT_EQ(stored, std::string(extracted.begin(), extracted.end()));

  // Skipped only after the program's own extraction has been checked.
  if (!test::toolInstalled("gifsicle")) GTEST_SKIP() << "gifsicle is not installed";
  const std::string info =
      test::commandOutput("gifsicle --info '" + dir.file("STAR.GIF") + "' 2>&1");
  std::string escaped;
  // gifsicle prints control characters as escapes, so the expected text has backslashes, not real
  // line ends.
  for (int i = 0; i < 9; ++i) escaped += "\\r\\n";
  EXPECT_NE(std::string::npos, info.find("end comment " + escaped + text + escaped + "\n")) << info;
  EXPECT_EQ(std::string::npos, info.find("error")) << info;
}

}  // namespace
}  // namespace gifscrib
