#include "locate/directory_scan.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/directory.h"
#include "platform/file.h"
#include "screen/console_memory.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace gifscrib {
namespace {

using test::GifBuilder;
using test::runProgram;
using test::TempDir;

// The DOS form of a host directory with its trailing backslash, as scanned names show it.
std::string dosDirOf(const std::string& hostPath) {
  std::string dos = "C:";
  for (char c : hostPath) dos += c == '/' ? '\\' : (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  return dos + "\\";
}

TEST(ScanDirectory, NoGifFilesInTheCurrentOrTheSpecifiedDirectory) {
  TempDir dir;
  dir.makeDir("gifs");
  // Only things that look like GIF files: a directory, a FIFO, other extensions.
  dir.makeDir("gifs/folder.gif");
  ASSERT_EQ(0, mkfifo(dir.file("gifs/pipe.gif").c_str(), 0644));
  dir.write("gifs/pic.gif.txt", "x");
  dir.write("gifs/picgif", "x");
  dir.write("readme.txt", "x");

  const test::ProgramRun current = runProgram({"/a"});
  EXPECT_EQ(0, current.exitCode);
  EXPECT_EQ(
      (std::vector<std::string>{"", "NOTE: There are no GIF files in the current directory."}),
      current.lines());

  const test::ProgramRun specified = runProgram({"gifs", "/A"});
  EXPECT_EQ(0, specified.exitCode);
  EXPECT_EQ(
      (std::vector<std::string>{"", "NOTE: There are no GIF files in the specified directory."}),
      specified.lines());

  // "/a c:" names the current directory, but it is still a specified one.
  EXPECT_EQ(
      (std::vector<std::string>{"", "NOTE: There are no GIF files in the specified directory."}),
      runProgram({"/a", "c:"}).lines());
}

TEST(ScanDirectory, FilesWithoutASignatureGetANoteInByteOrderOfTheirNames) {
  TempDir dir;
  dir.makeDir("gifs");
  dir.write("gifs/b.GIF", "just text");
  dir.write("gifs/.hidden.gif", "GIF89");  // too short for a signature
  dir.write("gifs/A.gif", "GIF90a......");
  dir.write("gifs/c.gIf", "");
  const std::string at = dosDirOf(dir.path() + "/gifs");
  const test::ProgramRun r = runProgram({"/a", "gifs\\"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ((std::vector<std::string>{"", "NOTE: " + at + ".HIDDEN.GIF is not a valid GIF file.",
                                      "", "NOTE: " + at + "A.GIF is not a valid GIF file.", "",
                                      "NOTE: " + at + "B.GIF is not a valid GIF file.", "",
                                      "NOTE: " + at + "C.GIF is not a valid GIF file."}),
            r.lines());
  // Named by a word without "\\", the directory and its files are shown as stored.
  EXPECT_EQ((std::vector<std::string>{"", "NOTE: gifs/.hidden.gif is not a valid GIF file.", "",
                                      "NOTE: gifs/A.gif is not a valid GIF file.", "",
                                      "NOTE: gifs/b.GIF is not a valid GIF file.", "",
                                      "NOTE: gifs/c.gIf is not a valid GIF file."}),
            runProgram({"/a", "GIFS"}).lines());
  EXPECT_EQ(dir.path(), std::filesystem::current_path().string());
}

TEST(ScanDirectory, NamesInTheCurrentDirectoryHaveNoPath) {
  TempDir dir;
  dir.write("x.gif", "text");
  EXPECT_EQ((std::vector<std::string>{"", "NOTE: X.GIF is not a valid GIF file."}),
            runProgram({"/a"}).lines());
}

TEST(ScanDirectory, FilesAreOpenedAsListedWhereUpperCaseNamesWouldFitAnother) {
  TempDir dir;
  // The working directory Pics has a twin PICS: both read back as ...\PICS\, and the
  // files are still taken from the one being scanned.
  dir.makeDir("Pics");
  dir.makeDir("PICS");
  dir.write("Pics/pic.gif", "not a GIF");
  dir.write("PICS/pic.gif", GifBuilder().header().trailer().bytes());
  std::filesystem::current_path(dir.file("Pics"));
  const std::string at = dosDirOf(dir.path() + "/PICS");
  EXPECT_EQ((std::vector<std::string>{"", "NOTE: " + at + "PIC.GIF is not a valid GIF file."}),
            runProgram({"/a", "c:"}).lines());
}

// Every file is only read: one the user may not write is counted, one the user may not
// read gets a note of its own, and the scan goes on.
TEST(ScanDirectory, AFileThatCannotBeReadGetsItsNoteAndTheScanGoesOn) {
  TempDir dir;
  dir.write("a.gif", "text");
  dir.write("b.gif", GifBuilder().header().trailer().bytes());
  dir.write("c.gif", GifBuilder().header().comment("one").trailer().bytes());
  dir.write("d.gif", GifBuilder().header().comment("one").comment("two").trailer().bytes());
  chmod(dir.file("a.gif").c_str(), 0666);
  chmod(dir.file("b.gif").c_str(), 0000);
  chmod(dir.file("c.gif").c_str(), 0444);
  chmod(dir.file("d.gif").c_str(), 0666);
  EXPECT_TRUE(test::checkWithoutRoot(dir.path(), [] {
    const test::ProgramRun r = runProgram({"/a"});
    // The note stands where a file without a signature has its own.
    const std::vector<std::string> expected = {"",
                                               "NOTE: A.GIF is not a valid GIF file.",
                                               "",
                                               "NOTE: B.GIF cannot be read (no permission).",
                                               "",
                                               "C.GIF        contains 1 comment only.",
                                               "D.GIF        contains 2 comments."};
    return r.exitCode == 0 && r.lines() == expected;
  }));
}

// A GIF file with this many comments before its image.
test::Bytes gifWithComments(int count) {
  GifBuilder gif;
  gif.header();
  for (int i = 1; i <= count; ++i) gif.comment("comment " + std::to_string(i));
  return gif.image().trailer().bytes();
}

// A file deleted or replaced after the listing is passed over as a dangling link is: no
// row, no run-time error, and the scan goes on.
TEST(ScanDirectory, AFileGoneSinceTheListingIsPassedOver) {
  TempDir dir;
  const auto gif = GifBuilder().header().image().comment("x").trailer().bytes();
  for (const char* name : {"A.GIF", "B.GIF", "C.GIF", "D.GIF"}) dir.write(name, gif);
  const ListedDirectory listed(".", ".GIF");
  ASSERT_EQ(4u, listed.files().size());
  std::filesystem::remove(dir.file("B.GIF"));
  std::filesystem::remove(dir.file("C.GIF"));
  dir.makeDir("C.GIF");
  for (const FoundFile& found : listed.files()) {
    SCOPED_TRACE(found.hostName);
    const bool deleted = found.hostName == "B.GIF" || found.hostName == "C.GIF";
    bool gone = false;
    const std::optional<File> opened = listed.openForReading(found, &gone);
    EXPECT_EQ(!deleted, opened.has_value());
    EXPECT_EQ(deleted, gone);
  }
}

// Files deleted while the scan is under way, after the first row: each later file has its
// row or none, and the scan ends as usual.
class DeletingConsole : public MemoryConsole {
 public:
  explicit DeletingConsole(TempDir& dir) : dir_(dir) {}

 protected:
  void changed() override {
    if (deleted_) return;
    for (int r = 1; r <= rows(); ++r) {
      if (rowText(r).rfind("A0.GIF", 0) != 0) continue;
      deleted_ = true;
      for (int k = 1; k < 40; ++k)
        std::filesystem::remove(dir_.file("A" + std::to_string(k) + ".GIF"));
      return;
    }
  }

 private:
  TempDir& dir_;
  bool deleted_ = false;
};

TEST(ScanDirectory, FilesDeletedDuringTheScanAreLeftOut) {
  for (const bool oneCore : {true, false}) {
    SCOPED_TRACE(oneCore ? "one core: files scanned one by one" : "every core: workers");
    TempDir dir;
    const auto gif = GifBuilder().header().image().comment("x").trailer().bytes();
    for (int k = 0; k < 40; ++k) dir.write("A" + std::to_string(k) + ".GIF", gif);
    dir.write("Z.GIF", gif);
    cpu_set_t all;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof all, &all));
    if (oneCore) {
      cpu_set_t one;
      CPU_ZERO(&one);
      for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &all)) {
          CPU_SET(c, &one);
          break;
        }
      }
      ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
    }
    const test::ProgramRun r = test::runProgramOn(std::make_unique<DeletingConsole>(dir), {"/a"});
    ASSERT_EQ(0, sched_setaffinity(0, sizeof all, &all));
    EXPECT_EQ(0, r.exitCode);
    const std::vector<std::string> lines = r.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Z.GIF        contains 1 comment only.", lines.back());
    int rows = 0;
    for (const std::string& line : lines) {
      if (line.empty() || line.rfind("Searching", 0) == 0) continue;
      EXPECT_NE(std::string::npos, line.find("contains 1 comment only.")) << line;
      ++rows;
    }
    // One by one, the files after the first are gone when their turn comes.
    if (oneCore) {
      EXPECT_EQ(2, rows);
    }
  }
}

TEST(ScanDirectory, OneAlignedRowPerFileAndOnlyTheNotesBetween) {
  TempDir dir;
  dir.write("zero.gif", gifWithComments(0));
  dir.write(".one.gif", gifWithComments(1));
  dir.write("Seven.GIF", gifWithComments(7));
  dir.write("text.gif", "text");
  dir.write("twelve.gif", gifWithComments(12));
  const test::ProgramRun r = runProgram({"/a"});
  EXPECT_EQ(0, r.exitCode);
  // The progress line of the newest file is gone at the end.
  EXPECT_EQ((std::vector<std::string>{
                "",
                ".ONE.GIF     contains 1 comment only.",
                "SEVEN.GIF    contains 7 comments.",
                "NOTE: TEXT.GIF is not a valid GIF file.",
                "",
                "TWELVE.GIF   contains more than nine comments.",
                "ZERO.GIF     contains no comments.",
            }),
            r.lines());
  EXPECT_EQ(1, r.console->cursorColumn());
}

TEST(ScanDirectory, LinksToGifFilesAreScannedAndOtherLinksAreNot) {
  TempDir dir;
  dir.write("a.gif", gifWithComments(1));
  dir.makeDir("folder");
  std::filesystem::create_symlink("a.gif", dir.file("link.gif"));
  std::filesystem::create_symlink("missing.gif", dir.file("dangling.gif"));
  std::filesystem::create_symlink("folder", dir.file("folder.gif"));
  EXPECT_EQ((std::vector<std::string>{"", "A.GIF        contains 1 comment only.",
                                      "LINK.GIF     contains 1 comment only."}),
            runProgram({"/a"}).lines());
}

// A file larger than the first read, which also serves the signature test: the search
// goes on reading past it.
TEST(ScanDirectory, ALargeFileIsSearchedToItsEnd) {
  TempDir dir;
  dir.write("big.gif", GifBuilder()
                           .header()
                           .filler(245750, 0x00)
                           .comment("abc")  // at 245763, across the end of the first read
                           .filler(300000, 0x00)
                           .comment("xyz")
                           .trailer()
                           .bytes());
  EXPECT_EQ((std::vector<std::string>{"", "BIG.GIF      contains 2 comments."}),
            runProgram({"/a"}).lines());
}

TEST(ScanDirectory, RowsOfASpecifiedDirectoryNameTheFilesWithTheirPath) {
  TempDir dir;
  dir.makeDir("gifs");
  dir.write("gifs/a.gif", gifWithComments(2));
  dir.write("gifs/b.gif", "GIF8");
  dir.write("gifs/longname.gif", gifWithComments(9));
  const std::string at = dosDirOf(dir.path() + "/gifs");
  // With a long path the search's header takes two rows; the count row takes the place
  // of both.
  const std::vector<std::string> rows = runProgram({"/a", "gifs\\"}).lines();
  EXPECT_EQ((std::vector<std::string>{
                "",
                at + "A.GIF        contains 2 comments.",
                "NOTE: " + at + "B.GIF is not a valid GIF file.",
                "",
                at + "LONGNAME.GIF contains 9 comments.",
            }),
            rows);
}

TEST(ScanDirectory, AKeyAbortsTheWholeScan) {
  TempDir dir;
  dir.write("a.gif", gifWithComments(1));
  dir.write("b.gif", gifWithComments(1));
  const test::ProgramRun r = runProgram({"/a"}, {' '});
  EXPECT_EQ(0, r.exitCode);
  const std::vector<std::string> lines = r.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Abort chosen.", lines.back());
  for (const std::string& line : lines) EXPECT_EQ(std::string::npos, line.find("B.GIF")) << line;
}

}  // namespace
}  // namespace gifscrib
