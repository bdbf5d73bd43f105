// The built program in a real pseudo-terminal: what the user's terminal shows, what the
// keys do, and the terminal handed back as it was, however the run ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "support/gif_builder.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::expectGivenBack;
using test::GifBuilder;
using test::PtyOptions;
using test::PtySession;
using test::TempDir;

// Ctrl-C is typed as a byte in these tests, yet the run must end with the status for this signal,
// 128 + 2 = 130.
constexpr int kSigint = SIGINT;

// Reads the file as raw bytes, without line end conversion. An empty file and one that cannot be
// opened both give an empty string.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A comment of 60 numbered lines: too long to list, so it is shown in the viewer.
std::string longComment() {
  std::string text;
  // The last line ends with a line break too, so the viewer counts 2 header lines, 60 numbered
  // ones and an empty one: 63.
  for (int i = 1; i <= 60; ++i) text += "comment line " + std::to_string(i) + "\r\n";
  return text;
}

// Each call builds the same bytes anew, so the result serves both as the file written in SetUp and
// as the expected content when a run must leave that file unchanged.
test::Bytes picture() {
  return GifBuilder()
      .header()
      .image()
      .comment("first")
      .comment("second")
      .comment("third")
      .trailer()
      .bytes();
}

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, and GoogleTest then leaves out the test body, so no
    // session is started without a screen to read.
    if (!test::kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
    dir.write("pic.gif", picture());
    dir.write("long.gif", GifBuilder().header().image().comment(longComment()).trailer().bytes());
  }

  TempDir dir;
};

// A name that takes rows of its own: the count takes the header's place, and nothing of
// the header or the progress line stays beside it.
TEST_F(Terminal, ALongNameLeavesNoRemainsOfTheHeaderOrTheProgressLine) {
  const std::string name = std::string(116, 'n') + ".gif";
  dir.write(name, picture());
  PtySession pty;
  ASSERT_TRUE(pty.start({name}, dir.path()));
  ASSERT_EQ(0, pty.waitExit());
  const std::string line = name + " contains 3 comments.";
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    if (!pty.row(row).empty()) rows.push_back(pty.row(row));
  }
  EXPECT_EQ((std::vector<std::string>{line.substr(0, 80), line.substr(80, 80)}), rows);
}

TEST_F(Terminal, UsageScreenAsDrawnAndNothingOnStandardError) {
  PtyOptions options;
  options.before = "$ gifscrib\r\n";
  options.stderrPath = dir.file("err.txt");
  PtySession pty(options);
  ASSERT_TRUE(pty.start({}, dir.path()));
  ASSERT_EQ(0, pty.waitExit());

  // The empty line and 24 rows of the box below the shell's line, and the line end at
  // the exit: the shell's line and the empty line have gone to the scrollback.
  EXPECT_EQ((std::vector<std::string>{"$ gifscrib", ""}), pty.screen().scrollback());
  std::string border = "╔";
  for (int i = 0; i < 77; ++i) border += "═";
  EXPECT_EQ(border + "╗", pty.row(1));
  EXPECT_EQ("║  USAGE:  gifscrib [GIF name] [text name/filename] OR [\"text\"] [switches]    ║",
            pty.row(6));
  EXPECT_EQ("║  /t±    embed comment one byte after (+) or before (-) the GIF Terminator   ║",
            pty.row(18));
  EXPECT_EQ(0, pty.row(24).find("╚═"));
  EXPECT_EQ("", pty.row(25));
  EXPECT_EQ(0x07, pty.cellAttr(1, 24));
  EXPECT_EQ(1, pty.cursor().column);
  EXPECT_EQ(25, pty.cursor().row);

  EXPECT_EQ("", fileText(options.stderrPath));
  expectGivenBack(pty);
}

TEST_F(Terminal, MessageFollowsTheShellsLines) {
  PtyOptions options;
  options.before = "$ ls\r\npic.gif\r\n$ gifscrib missing\r\n";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"missing"}, dir.path()));
  ASSERT_EQ(1, pty.waitExit());
  EXPECT_EQ("$ ls", pty.row(1));
  EXPECT_EQ("pic.gif", pty.row(2));
  EXPECT_EQ("$ gifscrib missing", pty.row(3));
  EXPECT_EQ("", pty.row(4));
  EXPECT_EQ("PROBLEM: No valid GIF file has been specified.", pty.row(5));
  EXPECT_EQ(6, pty.cursor().row);
  expectGivenBack(pty);
}

TEST_F(Terminal, WithoutAnAnswerToTheCursorQueryOutputStartsOnTheBottomRow) {
  PtyOptions options;
  options.answerCursorQuery = false;
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"missing"}, dir.path()));
  ASSERT_EQ(1, pty.waitExit());
  EXPECT_EQ("PROBLEM: No valid GIF file has been specified.", pty.row(24));
  EXPECT_EQ("", pty.row(23));
  expectGivenBack(pty);
}

TEST_F(Terminal, GivenBackAfterARuntimeError) {
  dir.write("big.txt", std::string(4 << 20, 't'));
  PtyOptions options;
  options.fileSizeLimit = 1 << 20;
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "big.txt"}, dir.path()));
  EXPECT_EQ(101, pty.waitExit());
  // big.txt is written as it is stored: it is shown so.
  EXPECT_TRUE(pty.screen().contains("Embedding big.txt in PIC.GIF ..."));
  EXPECT_TRUE(pty.screen().contains("Runtime error 101: "));
  EXPECT_EQ(1, pty.cursor().column);
  expectGivenBack(pty);
  EXPECT_EQ(picture(), dir.read("pic.gif"));
}

TEST_F(Terminal, OperationLineReplacesTheProgressLine) {
  PtySession pty;
  ASSERT_TRUE(pty.start({"pic", "/x2"}, dir.path()));
  ASSERT_EQ(0, pty.waitExit());
  EXPECT_EQ("", pty.row(1));
  EXPECT_EQ("Searching for all comments in PIC.GIF (Spacebar aborts) ...", pty.row(2));
  EXPECT_EQ("Extracting Comment #2 to X1#2.TXT ...", pty.row(3));
  EXPECT_EQ("Completed.", pty.row(4));
  EXPECT_EQ("", pty.row(5));
  // The progress text shares its row with the line that follows it, so no trace of it may remain
  // once the run is over.
  EXPECT_FALSE(pty.screen().contains("Examining"));
  expectGivenBack(pty);
}

TEST_F(Terminal, ViewerKeysThroughEscapeSequences) {
  PtyOptions options;
  options.before = "$ gifscrib long /v\r\n";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"long", "/v"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-24"));
  EXPECT_TRUE(pty.screen().alternateScreen());
  EXPECT_FALSE(pty.screen().cursorVisible());
  EXPECT_EQ(0x70, pty.cellAttr(1, 25));
  EXPECT_EQ(0x7F, pty.cellAttr(39, 25));  // F of Find

  // The steps build on each other: each starts from the page the one before left. Neighbouring
  // indicators differ, so a wait cannot be met by the old page. End gives 63 - 24 + 1 = 40 as the
  // top line, and PgUp then goes back 24 to 16.
  const struct {
    const char* keys;
    const char* indicator;
  } steps[] = {
      {"\x1b[6~", " Ln 25-48"},  // PgDn, xterm
      {"\x1b[A", " Ln 24-47"},   // Up
      {"\x1bOB", " Ln 25-48"},   // Down, application mode
      {"\x1b[H", " Ln 1-24"},    // Home
      {"\x1b[4~", " Ln 40-63"},  // End, VT220: the last page of 2 header lines and 60
      {"\x1b[5~", " Ln 16-39"},  // PgUp
      {"\x1b[1~", " Ln 1-24"},   // Home, VT220
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.indicator);
    pty.send(step.keys);
    ASSERT_TRUE(pty.waitForText(step.indicator));
  }
  EXPECT_EQ("comment line 1", pty.row(3));

  pty.send("f");  // the find prompt shows the cursor; Ins switches it to a block
  ASSERT_TRUE(pty.waitForText("Enter text to find:"));
  EXPECT_TRUE(pty.screen().cursorVisible());
  pty.send("\x1b[2~");
  pty.send("line 3");
  // The style has no wait of its own; seeing the typed text proves that the Ins sent before it has
  // been handled.
  ASSERT_TRUE(pty.waitForText("line 3_"));
  EXPECT_EQ(test::CursorStyle::block, pty.screen().cursorStyle());
  pty.send("\x1b[2~");
  pty.send("0");
  ASSERT_TRUE(pty.waitForText("line 30_"));
  EXPECT_EQ(test::CursorStyle::underline, pty.screen().cursorStyle());
  pty.send("\r");  // found on store line 32: the page moves to show 7 lines above it
  ASSERT_TRUE(pty.waitForText(" Ln 25-48"));
  EXPECT_FALSE(pty.screen().cursorVisible());
  EXPECT_EQ(0x7F, pty.cellAttr(9, 8));  // the match is highlighted

  pty.send("\x1b");  // a lone Esc leaves
  ASSERT_EQ(0, pty.waitExit());
  expectGivenBack(pty);
  EXPECT_EQ("$ gifscrib long /v", pty.row(1));
  EXPECT_TRUE(pty.screen().contains("Completed viewing comment."));
  EXPECT_FALSE(pty.screen().contains("Ln 1-24"));
}

TEST_F(Terminal, GivenBackWhenASignalEndsTheViewer) {
  const struct {
    const char* name;
    int signal;  // 0: Ctrl-C typed
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}, {"Ctrl-C", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.before = "$ gifscrib long /v\r\n";
    PtySession pty(options);
    ASSERT_TRUE(pty.start({"long", "/v"}, dir.path()));
    // The signal must strike while the viewer is up, when there is an alternate screen to leave.
    ASSERT_TRUE(pty.waitForText(" Ln 1-24"));
    if (c.signal == 0) {
      pty.send("\x03");
    } else {
      pty.signal(c.signal);
    }
    // The exit status is 128 plus the signal number, so SIGTERM, 15, gives 143.
    EXPECT_EQ(128 + (c.signal == 0 ? kSigint : c.signal), pty.waitExit());
    expectGivenBack(pty);
    EXPECT_EQ("$ gifscrib long /v", pty.row(1));
    // Printed before the viewer opened, this line must be back in its old place below the shell's
    // line and an empty one.
    EXPECT_EQ("Searching for last comment in LONG.GIF (Spacebar aborts) ...", pty.row(3));
  }
}

TEST_F(Terminal, GivenBackWhenCtrlCAnswersAConfirmation) {
  PtySession pty;
  ASSERT_TRUE(pty.start({"pic", "/r"}, dir.path()));
  // Waiting for the question makes sure that Ctrl-C answers it rather than reaching the program
  // earlier.
  ASSERT_TRUE(pty.waitForText("ATTENTION!"));
  pty.send("\x03");
  EXPECT_EQ(128 + kSigint, pty.waitExit());
  expectGivenBack(pty);
  EXPECT_EQ(1, pty.cursor().column);
  // Breaking off at the question must leave the comments in the file.
  EXPECT_EQ(picture(), dir.read("pic.gif"));
}

TEST_F(Terminal, ClosingTheTerminalEndsTheViewer) {
  PtySession pty;
  ASSERT_TRUE(pty.start({"long", "/v"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-24"));
  pty.hangUp();
  // With the terminal gone there is no screen left to compare, so the exit status is the whole
  // check.
  EXPECT_EQ(128 + SIGHUP, pty.waitExit());
}

TEST_F(Terminal, AKeyTypedDuringASearchReachesTheShell) {
  PtyOptions options;
  options.typedAhead = "x\r";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic"}, dir.path()));
  ASSERT_EQ(0, pty.waitExit());
  EXPECT_TRUE(pty.screen().contains("Abort chosen."));
  expectGivenBack(pty);
  // The x aborts the search but is not used up: both keys are still waiting for the next reader.
  // The terminal's input mode turns the typed carriage return into a line feed.
  EXPECT_EQ("x\n", pty.pendingInput());
}

}  // namespace
}  // namespace gifscrib
