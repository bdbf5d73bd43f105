/*
 * Checks that a comment found in a GIF is copied byte for byte into a new file with the first free
 * name of its series. Extraction needs a search first: findLastComment or findAllComments leaves
 * its result in the run, and extractComment reads it from there. The helper extract makes both
 * calls in that order, while one test makes them itself to look at the comment table in between.
 * Names, file contents and output lines are compared, and files that stood there before must keep
 * their content.
 */
#include "ops/extract.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "locate/all_comments.h"
#include "locate/last_comment.h"
#include "support/gif_builder.h"
#include "support/run_on_file.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::RunOnFile;
using test::TempDir;

// Comment i holds the text "comment i", so an extracted file tells which comment it came from. The
// last one is number 5.
Bytes fiveComments() {
  GifBuilder gif;
  gif.header();
  for (int i = 1; i <= 5; ++i) gif.comment("comment " + std::to_string(i)).image();
  return gif.trailer().bytes();
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct NameCase {
  const char* name;
  // Files already in the directory; a trailing "/" makes a directory, "!" an unreadable file.
  std::vector<std::string> existing;
  int extractNumber;  // 0: the last comment
  std::string expected;
};

// The last comment uses X1.TXT to X9.TXT and comment 2 uses X1#2.TXT and so on, each series with
// its own free numbers. Asking for 5 of 5 counts as the last comment, so an existing X1#5.TXT does
// not matter.
const NameCase kNames[] = {
    {"first name", {}, 0, "X1.TXT"},
    {"next free name", {"X1.TXT"}, 0, "X2.TXT"},
    {"lower-case names are taken too", {"x1.txt", "X2.txt"}, 0, "X3.TXT"},
    {"a gap in the series is filled", {"X1.TXT", "X3.TXT"}, 0, "X2.TXT"},
    {"a file nobody may read counts", {"X1.TXT!"}, 0, "X2.TXT"},
    {"a directory of that name is taken", {"X1.TXT/"}, 0, "X2.TXT"},
    {"numbered series", {"X1.TXT"}, 2, "X1#2.TXT"},
    {"numbered series is its own", {"X1#2.TXT", "x2#2.txt", "X1#3.TXT"}, 2, "X3#2.TXT"},
    {"the last one found uses the last-comment series", {"X1#5.TXT"}, 5, "X1.TXT"},
    {"ninth name",
     {"X1.TXT", "X2.TXT", "X3.TXT", "X4.TXT", "X5.TXT", "X6.TXT", "X7.TXT", "X8.TXT"},
     0,
     "X9.TXT"},
};

// Runs the search the request needs, then the extraction.
RunOnFile& extract(RunOnFile& r, int number) {
  if (number == 0) {
    r.run.settings.extractLast = 1;
    EXPECT_TRUE(r.call(findLastComment));
  } else {
    r.run.settings.extractNumber = static_cast<std::uint8_t>(number);
    EXPECT_TRUE(r.call(findAllComments));
  }
  // The result is not checked here, because one caller expects the extraction to end the run;
  // callers look at exitCode instead.
  r.call(extractComment);
  return r;
}

TEST(ExtractComment, ChoosesTheFirstFreeName) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", fiveComments());
    for (const std::string& name : c.existing) {
      if (name.back() == '/') {
        dir.makeDir(name.substr(0, name.size() - 1));
      } else if (name.back() == '!') {
        const std::string plain = name.substr(0, name.size() - 1);
        dir.write(plain, std::string("old"));
        // Without permissions the file cannot be opened by an ordinary user, yet its name is in
        // use. A check by opening would take the name for free.
        std::filesystem::permissions(dir.file(plain), std::filesystem::perms::none);
      } else {
        dir.write(name, std::string("old"));
      }
    }
    RunOnFile r("PIC.GIF");
    extract(r, c.extractNumber);
    EXPECT_FALSE(r.exitCode.has_value());
    const std::string expectedText =
        "comment " + std::to_string(c.extractNumber ? c.extractNumber : 5);
    EXPECT_EQ(text(expectedText), dir.read(c.expected));
    for (const std::string& name : c.existing) {
      // Only plain files end in a letter here. Entries marked with "/" or "!" are skipped, as a
      // directory or an unreadable file has no text to read back.
      if (std::isalpha(static_cast<unsigned char>(name.back()))) {
        EXPECT_EQ(text("old"), dir.read(name)) << name;
      }
    }
  }
}

TEST(ExtractComment, AnnouncesOverTheProgressLine) {
  TempDir dir;
  dir.write("PIC.GIF", fiveComments());
  RunOnFile last("PIC.GIF");
  // This creates X1.TXT, which is why the third run below gets X2.TXT. The second run writes in
  // the #2 series and takes no number from it.
  extract(last, 0);
  EXPECT_EQ(
      (std::vector<std::string>{"", "Searching for last comment in PIC.GIF (Spacebar aborts) ...",
                                "Extracting Last Comment to X1.TXT ...", "Completed."}),
      last.lines());
  RunOnFile numbered("PIC.GIF");
  extract(numbered, 2);
  EXPECT_EQ(
      (std::vector<std::string>{"", "Searching for all comments in PIC.GIF (Spacebar aborts) ...",
                                "Extracting Comment #2 to X1#2.TXT ...", "Completed."}),
      numbered.lines());
  RunOnFile lastByNumber("PIC.GIF");
  extract(lastByNumber, 5);
  EXPECT_EQ("Extracting Comment #5 (the Last Comment) to X2.TXT ...", lastByNumber.lines().at(2));
}

TEST(ExtractComment, FollowsAnEmptyLineAfterAView) {
  struct ViewCase {
    const char* name;
    int number;
    std::uint8_t viewLast, viewNumber, viewAll;
  };
  const ViewCase cases[] = {
      {"/v /x", 0, 1, 0, 0}, {"/v1 /x2", 2, 0, 1, 0}, {"/va /x2", 2, 0, 0, 1}};
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", fiveComments());
    RunOnFile r("PIC.GIF");
    // Only the flags are set and no view is run; the extraction decides by them whether to leave
    // the progress line and add an empty line.
    r.run.settings.viewLast = c.viewLast;
    r.run.settings.viewNumber = c.viewNumber;
    r.run.settings.viewAll = c.viewAll;
    extract(r, c.number);
    const std::vector<std::string> lines = r.lines();
    // The lines are an empty one, the search, the examining line, another empty one, the
    // extraction and "Completed.".
    ASSERT_EQ(6u, lines.size());
    // Only the 30 characters of the fixed start are compared, not what follows them.
    EXPECT_EQ("Examining specified GIF file: ", lines[2].substr(0, 30));
    EXPECT_EQ("", lines[3]);
    EXPECT_EQ("Completed.", lines[5]);
  }
}

TEST(ExtractComment, CopiesTheDataBytesExactly) {
  Bytes data;
  // As 7 is odd, i * 7 + 1 runs through all 256 byte values in every 256 steps.
  for (int i = 0; i < 70000; ++i) data.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  std::vector<std::string> blocks;
  // 70,000 bytes make 274 blocks of 255 and one of 130. With the six bytes added below, the file
  // to extract has 70,006 bytes, more than 16 bits can count.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    std::string block(data.begin() + static_cast<long>(at),
                      data.begin() + static_cast<long>(at + n));
    for (char& ch : block)
      if (ch == 0) ch = 0x1A;  // 0x00 only as a block's last byte
    block.back() = 0;
    blocks.push_back(block);
  }
  blocks.push_back("\r\n\x07\xFF\xFE!");
  Bytes expected;
  // The expected file is the data of the blocks joined together, without their size bytes or the
  // terminator.
  for (const std::string& b : blocks) expected.insert(expected.end(), b.begin(), b.end());

  TempDir dir;
  dir.makeDir("art");
  dir.write("art/PIC.GIF",
            GifBuilder().header().commentBlocks(blocks).emptyComment().trailer().bytes());
  RunOnFile r("ART\\PIC.GIF");
  r.run.settings.extractNumber = 1;
  ASSERT_TRUE(r.call(findAllComments));
  // The empty comment makes a second one, so number 1 is not the last and gets the name X1#1.TXT;
  // alone it would be X1.TXT.
  ASSERT_EQ(2, r.run.commentTable.commentsFound);
  ASSERT_TRUE(r.call(extractComment));
  EXPECT_EQ(expected, dir.read("art/X1#1.TXT"));
  EXPECT_EQ("Extracting Comment #1 to ART\\X1#1.TXT ...", r.lines().at(2));

  RunOnFile empty("ART\\PIC.GIF");
  extract(empty, 0);
  EXPECT_EQ(Bytes{}, dir.read("art/X1.TXT"));  // the empty form has no data
  EXPECT_TRUE(dir.exists("art/X1.TXT"));
}

TEST(ExtractComment, StopsWhenAllNineNamesAreTaken) {
  TempDir dir;
  // The nine files use up the series. The run must then stop with code 1 and create nothing, and
  // the problem follows the progress line with no empty line between.
  dir.write("PIC.GIF", fiveComments());
  for (int i = 1; i <= 9; ++i) dir.write("X" + std::to_string(i) + ".TXT", std::string("old"));
  const std::vector<std::string> before = dir.names();
  RunOnFile r("PIC.GIF");
  extract(r, 0);
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ((std::vector<std::string>{
                "", "Searching for last comment in PIC.GIF (Spacebar aborts) ...",
                "PROBLEM: To continue, you must delete at least one existing extraction file."}),
            r.lines());
  EXPECT_EQ(before, dir.names());
  EXPECT_EQ(fiveComments(), dir.read("PIC.GIF"));
}

TEST(ExtractionName, FormsTheSeries) {
  EXPECT_EQ("X1.TXT", extractionName("PIC.GIF", 1, 0));
  EXPECT_EQ("C:\\PICS\\X9.TXT", extractionName("C:\\PICS\\CAT.GIF", 9, 0));
  // The directory part is kept up to its last backslash, and the name of the GIF itself plays no
  // part in the result.
  EXPECT_EQ("C:\\PICS\\X1#2.TXT", extractionName("C:\\PICS\\CAT.GIF", 1, 2));
  EXPECT_EQ("C:\\X3#9.TXT", extractionName("C:\\CAT.GIF", 3, 9));
}

}  // namespace
}  // namespace gifscrib
