// The two passes and the count sentences, on runs set up by hand.
#include "driver/dispatch.h"

#include <gtest/gtest.h>

#include "locate/all_comments.h"
#include "support/gif_builder.h"
#include "support/run_on_file.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::RunOnFile;
using test::TempDir;

// Builds a GIF whose comment number i reads "note i", so an extracted text shows which comment was
// taken. Equal counts give equal bytes, which lets a test compare the file with a fresh build.
Bytes withComments(int count) {
  GifBuilder gif;
  gif.header().image();
  for (int i = 1; i <= count; ++i) gif.comment("note " + std::to_string(i));
  return gif.trailer().bytes();
}

struct CountCase {
  int comments;
  std::string sentence;      // after the name, outside scan mode
  std::string scanSentence;  // after the padded name, in scan mode
};

// The counts sit where the wording changes: none, one, the plain number from 2 to 9, and the fixed
// phrase above nine. The two modes differ only for none and one.
const CountCase kCounts[] = {
    {0, " does not contain any comments.", " contains no comments."},
    {1, " contains one comment only.", " contains 1 comment only."},
    {2, " contains 2 comments.", " contains 2 comments."},
    {9, " contains 9 comments.", " contains 9 comments."},
    {12, " contains more than nine comments.", " contains more than nine comments."},
};

TEST(RunAllCommentsOperations, GifNameAloneCountsAndEnds) {
  for (const CountCase& c : kCounts) {
    SCOPED_TRACE(c.comments);
    TempDir dir;
    dir.write("PIC.GIF", withComments(c.comments));
    RunOnFile r("PIC.GIF");
    // Cleanup is requested but must not happen: the run ends after the sentence, and the unchanged
    // bytes below confirm it.
    r.run.settings.cleanup = 1;  // the run ends before any later step
    EXPECT_FALSE(r.call(runAllCommentsOperations));
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ((std::vector<std::string>{"", "PIC.GIF" + c.sentence}), r.lines());
    EXPECT_EQ(3, r.console.cursorRow());
    EXPECT_EQ(withComments(c.comments), dir.read("PIC.GIF"));
  }
}

TEST(ReportCommentCount, PadsTheNameInScanMode) {
  for (const CountCase& c : kCounts) {
    SCOPED_TRACE(c.comments);
    TempDir dir;
    dir.write("SKY.GIF", withComments(c.comments));
    RunOnFile r("SKY.GIF", {"/a"});
    r.run.settings.scanAll = 1;
    ASSERT_TRUE(r.call(findAllComments));
    // Changed only after the search, which needs the real file name. The sentence takes the name
    // from the settings, so a longer path can be tried without such a directory.
    r.run.settings.gifName = "C:\\GIFS\\SKY.GIF";
    ASSERT_TRUE(r.call(reportCommentCount));
    // The path has 15 characters and five blanks follow, which pads the name to 20 columns before
    // the sentence.
    const std::string line = "C:\\GIFS\\SKY.GIF     " + c.scanSentence;
    EXPECT_EQ(line, r.lines().at(1));
    EXPECT_EQ(2, r.console.cursorRow());  // the line is left open
    EXPECT_EQ(static_cast<int>(line.size()) + 1, r.console.cursorColumn());
  }
}

// The base name is cut to eight characters, so LONGNAMES gives LONGNAME. Names with nothing before
// the extension, or too short to have one, give an empty string.
TEST(GifBaseName, FilePartWithoutExtension) {
  EXPECT_EQ("SKY", gifBaseName("SKY.GIF"));
  EXPECT_EQ("SKY", gifBaseName("C:\\GIFS\\SKY.GIF"));
  EXPECT_EQ("LONGNAME", gifBaseName("C:\\LONGNAMES.GIF"));
  EXPECT_EQ("", gifBaseName("C:\\.GIF"));
  EXPECT_EQ("", gifBaseName("AB"));
}

TEST(RunLastCommentOperations, SearchesOnlyWhenAskedFor) {
  TempDir dir;
  dir.write("PIC.GIF", withComments(2));
  // The switch text alone starts nothing; the settings decide. Here /x2 is passed but no
  // last-comment setting is made, so there is neither a search nor a message.
  RunOnFile idle("PIC.GIF", {"PIC.GIF", "/x2"});
  ASSERT_TRUE(idle.call(runLastCommentOperations));
  EXPECT_TRUE(idle.lines().empty());

  RunOnFile last("PIC.GIF", {"PIC.GIF", "/x"});
  last.run.settings.extractLast = 1;
  ASSERT_TRUE(last.call(runLastCommentOperations));
  EXPECT_EQ((Bytes{'n', 'o', 't', 'e', ' ', '2'}), dir.read("X1.TXT"));
}

TEST(RunLastCommentOperations, NoCommentMeansNoOperation) {
  TempDir dir;
  dir.write("PIC.GIF", withComments(0));
  RunOnFile r("PIC.GIF", {"PIC.GIF", "/x"});
  r.run.settings.extractLast = 1;
  // Unlike a GIF name given alone, finding no comment does not end the run here: the call returns
  // normally and the extraction is skipped.
  ASSERT_TRUE(r.call(runLastCommentOperations));
  EXPECT_EQ((std::vector<std::string>{"", "PIC.GIF does not contain any comments."}), r.lines());
  EXPECT_FALSE(dir.exists("X1.TXT"));
}

TEST(RunAllCommentsOperations, NumberedRequests) {
  TempDir dir;
  dir.write("PIC.GIF", withComments(3));
  RunOnFile none("PIC.GIF", {"PIC.GIF", "/x"});
  ASSERT_TRUE(none.call(runAllCommentsOperations));
  EXPECT_TRUE(none.lines().empty());  // nothing numbered: no search

  RunOnFile second("PIC.GIF", {"PIC.GIF", "/x2"});
  second.run.settings.extractNumber = 2;
  ASSERT_TRUE(second.call(runAllCommentsOperations));
  // A numbered extraction carries the comment number in its file name, X1#2.TXT, where the last
  // comment goes to X1.TXT.
  EXPECT_EQ((Bytes{'n', 'o', 't', 'e', ' ', '2'}), dir.read("X1#2.TXT"));

  RunOnFile tooHigh("PIC.GIF", {"PIC.GIF", "/x4"});
  tooHigh.run.settings.extractNumber = 4;
  // Four is above the three comments found, so the run ends with code 1 before an output file of
  // either name is created.
  EXPECT_FALSE(tooHigh.call(runAllCommentsOperations));
  EXPECT_EQ(1, tooHigh.exitCode);
  EXPECT_FALSE(dir.exists("X1.TXT"));
  EXPECT_FALSE(dir.exists("X1#4.TXT"));
}

TEST(RunAllCommentsOperations, NoCommentsMeansNoOperation) {
  TempDir dir;
  dir.write("PIC.GIF", withComments(0));
  RunOnFile r("PIC.GIF", {"PIC.GIF", "/x1"});
  // Number 1 is also above a count of zero, but an empty result is handled first: the count
  // sentence appears and the run goes on, without the ending that a number too high brings.
  r.run.settings.extractNumber = 1;
  ASSERT_TRUE(r.call(runAllCommentsOperations));
  EXPECT_EQ((std::vector<std::string>{"", "PIC.GIF does not contain any comments."}), r.lines());
  EXPECT_FALSE(dir.exists("X1#1.TXT"));
  EXPECT_FALSE(dir.exists("X1.TXT"));
}

}  // namespace
}  // namespace gifscrib
