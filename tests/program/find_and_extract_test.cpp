// Whole runs of the program on the finding and extracting requests, as a user types them.
#include <gtest/gtest.h>

#include <optional>

#include "support/corpus.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::runProgram;
using test::TempDir;

// Images separate the comments, so a search has to pass over image data to reach the second and
// third. The three texts differ, which lets an extracted file show which comment it came from.
Bytes threeComments() {
  return GifBuilder()
      .header()
      .comment("first")
      .image()
      .comment("second")
      .image()
      .comment("third")
      .trailer()
      .bytes();
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(WholeRun, GifNameAloneCounts) {
  TempDir dir;
  dir.write("pic.gif", threeComments());
  // The file ends right at its trailer, so /c finds nothing to remove and says so in a note
  // instead of reporting a cleanup.
  const auto run = runProgram({"pic", "/c"});
  EXPECT_EQ(0, run.exitCode);
  // With a switch the name is no longer alone: no count, only the cleanup's note.
  EXPECT_EQ(
      (std::vector<std::string>{"", "NOTE: The specified GIF file does not end in 00h or 1Ah."}),
      run.lines());
  const auto count = runProgram({"pic"});
  EXPECT_EQ((std::vector<std::string>{"", "PIC.GIF contains 3 comments."}), count.lines());
  // Checked after both runs: neither the count nor the cleanup without work may alter a byte.
  EXPECT_EQ(threeComments(), dir.read("pic.gif"));
}

TEST(WholeRun, ExtractsTheLastAndANumberedComment) {
  TempDir dir;
  dir.write("PIC.GIF", threeComments());
  // Stored in lower case to show that the search for a free name ignores case: x1.txt counts as
  // X1.TXT, so the extraction moves on to X2.TXT and the old text survives.
  dir.write("x1.txt", std::string("keep"));
  const auto run = runProgram({"pic", "/x"});
  EXPECT_EQ(
      (std::vector<std::string>{"", "Searching for last comment in PIC.GIF (Spacebar aborts) ...",
                                "Extracting Last Comment to X2.TXT ...", "Completed."}),
      run.lines());
  EXPECT_EQ(text("third"), dir.read("X2.TXT"));
  EXPECT_EQ(text("keep"), dir.read("x1.txt"));

  // The switch comes first and in upper case, and both are accepted. The output name carries the
  // comment's number after the #, and its own counter starts at 1 although X1.TXT is taken.
  const auto numbered = runProgram({"/X2", "pic"});
  EXPECT_EQ(
      (std::vector<std::string>{"", "Searching for all comments in PIC.GIF (Spacebar aborts) ...",
                                "Extracting Comment #2 to X1#2.TXT ...", "Completed."}),
      numbered.lines());
  EXPECT_EQ(text("second"), dir.read("X1#2.TXT"));
  EXPECT_EQ(threeComments(), dir.read("PIC.GIF"));
}

TEST(WholeRun, NumberAboveTheCountIsAProblem) {
  TempDir dir;
  dir.write("PIC.GIF", threeComments());
  // The message quotes the total, 3, so the search has to run through the whole file before the
  // number 4 can be refused.
  const auto run = runProgram({"pic", "/x4"});
  EXPECT_EQ(1, run.exitCode);
  EXPECT_EQ((std::vector<std::string>{
                "", "Searching for all comments in PIC.GIF (Spacebar aborts) ...",
                "PROBLEM: Comment number to extract exceeds number (3) of comments present."}),
            run.lines());
}

TEST(WholeRun, AbortLeavesEverythingAsItWas) {
  TempDir dir;
  // The four bytes behind the trailer give /c real work, so an unchanged file proves that the
  // cleanup did not run.
  const Bytes gif = GifBuilder().header().comment("hello").trailer().filler(4, 0x00).bytes();
  dir.write("PIC.GIF", gif);
  const auto run = runProgram({"pic", "/x", "/c"}, {'n'});
  EXPECT_EQ(0, run.exitCode);
  EXPECT_EQ("Abort chosen.", run.lines().back());
  EXPECT_EQ(gif, dir.read("PIC.GIF"));  // no cleanup after the abort
  EXPECT_FALSE(dir.exists("X1.TXT"));
  EXPECT_TRUE(run.console->keyWaiting());
}

TEST(WholeRun, CleanupAndStampOnTheirOwn) {
  TempDir dir;
  const Bytes gif = GifBuilder().header("GIF87a").image().trailer().bytes();
  Bytes padded = gif;
  padded.insert(padded.end(), {0x1A, 0x00});
  dir.write("PIC.GIF", padded);
  // Two switches in one argument. The cleanup comes first and the version stamp second, each with
  // its own message.
  const auto run = runProgram({"pic", "/c/89"});
  EXPECT_EQ(
      (std::vector<std::string>{
          "", "Removing extraneous bytes (beyond GIF terminator) from specified GIF file  ...",
          "Completed.", "", "GIF type of the specified GIF file set to GIF89a."}),
      run.lines());
  Bytes expected = gif;
  // Index 4 is the version digit in "GIF87a", the one byte the stamp changes once the two padding
  // bytes are gone.
  expected[4] = '9';
  EXPECT_EQ(expected, dir.read("PIC.GIF"));
}

// A real-world file whose comment stands before the image data: the count and the view
// of the last comment agree on it.
TEST(WholeRun, RealWorldFileCountAndViewAgree) {
  const Bytes bytes = test::corpusFile("chi.gif");
  TempDir dir;
  dir.write("chi.gif", bytes);
  const auto count = runProgram({"chi"});
  EXPECT_EQ((std::vector<std::string>{"", "CHI.GIF contains one comment only."}), count.lines());
  const auto view = runProgram({"chi", "/v"});
  const std::string screen = view.text();
  EXPECT_NE(std::string::npos, screen.find("The Last Comment in CHI.GIF reads:")) << screen;
  EXPECT_NE(std::string::npos, screen.find("Created with GIMP")) << screen;
  // The only comment is also the last one, so although it was asked for by number it gets the
  // plain name X1.TXT, without a # part.
  const auto first = runProgram({"chi", "/x1"});
  EXPECT_EQ("Extracting Comment #1 (the Last Comment) to X1.TXT ...", first.lines().at(2));
  EXPECT_EQ(text("Created with GIMP"), dir.read("X1.TXT"));
  EXPECT_EQ(bytes, dir.read("chi.gif"));
}

}  // namespace
}  // namespace gifscrib
