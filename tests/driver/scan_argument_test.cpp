/*
 * Runs detectScanMode on command lines and checks which turn on the scan, which leave the settings
 * alone and which end the run with a PROBLEM line. The helper detect gives each command line its
 * own console and Run and turns a thrown RunEnd into a field, so accepted and refused lines are
 * compared the same way. The fixture records the working directory after creating its entries:
 * expected paths are built from it, and detection must leave it unchanged.
 */
#include "driver/scan_argument.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/run_end.h"
#include "screen/console_memory.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace gifscrib {
namespace {

using test::TempDir;

// A host directory in the DOS form the program reads back: C:\ and upper-cased parts.
std::string dosFormOf(const std::string& hostPath) {
  std::string dos = "C:";
  for (char c : hostPath) dos += c == '/' ? '\\' : (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  return dos;
}

struct Detected {
  bool ended = false;
  std::vector<std::string> lines;
  RunSettings settings;
  std::string scanHostDir;
};

Detected detect(std::vector<std::string> args) {
  MemoryConsole console;
  gifscrib::Run run(console, std::move(args));
  Detected d;
  try {
    detectScanMode(run);
  } catch (const RunEnd& end) {
    EXPECT_EQ(1, end.exitCode);  // every end here is a PROBLEM line
    d.ended = true;
  }
  d.lines = test::consoleLines(console);
  d.settings = run.settings;
  d.scanHostDir = run.scanHostDir;
  return d;
}

class ScanArgument : public ::testing::Test {
 protected:
  // Stored in lower case, so that arguments such as GIFS and Art.Old show the match ignoring case.
  void SetUp() override {
    dir.makeDir("gifs");
    dir.makeDir("art.old");
    dir.write("pic.gif", test::GifBuilder().header().trailer().bytes());
    here = std::filesystem::current_path().string();
  }
  TempDir dir;
  std::string here;
};

struct AcceptCase {
  std::vector<std::string> args;
  std::string scanHostDir;  // "" for the working directory itself
  // How the listed files are named: the directory as stored, for a word without a drive
  // or "\\"; "" for the DOS form of scanHostDir.
  std::string scanDir;
};

TEST_F(ScanArgument, AcceptedDirectoriesInTheFormTheHostReports) {
  // The search starts at 1 to skip the leading slash: in /tmp/x it finds 4, and the first 4
  // characters are /tmp.
  const std::string top = here.substr(0, here.find('/', 1));  // the first level, "/tmp"
  // A plain word keeps the stored spelling and gains a slash, so GIFS gives gifs/. A drive or
  // backslash in the word switches to the full DOS form, so gifs\.. gives that of the working
  // directory.
  const AcceptCase cases[] = {
      {{"/a", "gifs"}, here + "/gifs", "gifs/"},
      {{"GIFS", "/A"}, here + "/gifs", "gifs/"},
      {{"/a", "gifs\\"}, here + "/gifs", ""},
      {{"/a", "Art.Old"}, here + "/art.old", "art.old/"},
      {{"/a", "c:"}, here, ""},
      {{"/a", "."}, here, "./"},
      {{"/a", "gifs\\.."}, here, ""},
      {{"/a", "c:\\"}, "/", ""},
      {{"/a", "\\"}, "/", ""},
      {{"/a", "c:" + top.substr(1)}, top, ""},  // C:TMP is C:\TMP, under the root
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Detected d = detect(c.args);
    ASSERT_FALSE(d.ended) << d.lines.back();
    EXPECT_EQ(1, d.settings.scanAll);
    const std::string dosForm = c.scanHostDir == "/" ? "C:\\" : dosFormOf(c.scanHostDir) + "\\";
    EXPECT_EQ(c.scanDir.empty() ? dosForm : c.scanDir, d.settings.scanDir);
    EXPECT_EQ(c.scanDir.empty() ? NameForm::dos : NameForm::host, d.settings.scanDirForm);
    EXPECT_EQ(c.scanHostDir, d.scanHostDir);
    EXPECT_EQ(here, std::filesystem::current_path().string());
  }
}

TEST_F(ScanArgument, SlashAAloneScansTheCurrentDirectory) {
  // With no directory word both directories stay empty, unlike "." above, which yields ./ and the
  // full host path.
  const Detected d = detect({"/a"});
  EXPECT_FALSE(d.ended);
  EXPECT_EQ(1, d.settings.scanAll);
  EXPECT_EQ("", d.settings.scanDir);
  EXPECT_EQ("", d.scanHostDir);
}

TEST_F(ScanArgument, NoSlashAChangesNothing) {
  const Detected d = detect({"pic", "/v", "\"some text\""});
  EXPECT_FALSE(d.ended);
  EXPECT_EQ(0, d.settings.scanAll);
  EXPECT_TRUE(d.lines.empty());
}

// Only a switch word asks for the scan: "/a" inside the quoted text or a name is no switch.
TEST_F(ScanArgument, SlashAOutsideTheSwitchWordsIsNoScan) {
  // Quoted text may span arguments: one case has a middle argument that is exactly /a, yet it lies
  // between the quotes and so counts as text.
  const std::vector<std::vector<std::string>> lines = {
      {"pic", "\"https://example.com/about\""},
      {"pic", "\"Acme/Art\""},
      {"\"see/a\""},
      {"pic", "\"text", "/a\""},
      {"pic", "\"a", "/a", "word\"", "/v"},
      {"c:/art"},
      {"pic/a"},
  };
  for (const std::vector<std::string>& args : lines) {
    SCOPED_TRACE(args.back());
    const Detected d = detect(args);
    EXPECT_FALSE(d.ended);
    EXPECT_EQ(0, d.settings.scanAll);
    EXPECT_TRUE(d.lines.empty());
  }
}

struct ProblemCase {
  std::vector<std::string> args;
  std::string message;
};

TEST_F(ScanArgument, ProblemsAAndD) {
  const std::string a = "PROBLEM:  /a  may only be used by itself or with a directory name.";
  auto d = [](const std::string& name) {
    return "PROBLEM: Directory  " + name + "  could not be accessed.";
  };
  // Message d shows the name upper-cased, without a trailing backslash and cut to 66 characters.
  // c:gifs is looked up under the root, so the gifs directory made here does not satisfy it;
  // pic.gif exists but is no directory.
  const ProblemCase cases[] = {
      {{"/a/b"}, a},
      {{"/ab"}, a},
      {{"/a", "/b"}, a},
      {{"/a", "/a"}, a},
      {{"/a", "\"gifs\""}, a},
      {{"gifs", "/a/v"}, a},
      {{"pic", "/a", "gifs"}, a},
      {{"/a", "nosuchdir"}, d("NOSUCHDIR")},
      {{"pic.gif", "/a"}, d("PIC.GIF")},
      {{"/a", "c:gifs"}, d("C:\\GIFS")},
      {{"/a", "d:"}, d("D:")},
      {{"/a", "d:\\gifs\\"}, d("D:\\GIFS")},
      {{"/a", "nosuchdir\\"}, d("NOSUCHDIR")},
      {{"/a", std::string(70, 'x')}, d(std::string(66, 'X'))},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const Detected r = detect(c.args);
    EXPECT_TRUE(r.ended);
    // A long message wraps at the right edge of the screen.
    std::string shown;
    // Starts at 1 to skip the blank line, then joins the rows with nothing between them, since a
    // wrap adds no character.
    for (std::size_t i = 1; i < r.lines.size(); ++i) shown += r.lines[i];
    EXPECT_EQ("", r.lines.front());
    EXPECT_EQ(c.message, shown);
    EXPECT_EQ(here, std::filesystem::current_path().string());
  }
}

TEST_F(ScanArgument, ADirectoryThatCannotBeEnteredIsProblemD) {
  dir.makeDir("locked");
  // Mode 0 does not keep root out, so the detection has to run through checkWithoutRoot to meet
  // the refusal.
  chmod(dir.file("locked").c_str(), 0);
  const std::string start = here;
  EXPECT_TRUE(test::checkWithoutRoot(dir.path(), [&] {
    const Detected r = detect({"/a", "locked"});
    return r.ended &&
           r.lines ==
               std::vector<std::string>{"", "PROBLEM: Directory  LOCKED  could not be accessed."} &&
           std::filesystem::current_path().string() == start;
  }));
}

}  // namespace
}  // namespace gifscrib
