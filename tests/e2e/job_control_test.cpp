// Job control in a real pseudo-terminal, the program started as a shell starts a job:
// Ctrl-Z where it waits for a key, or a SIGTSTP from outside, gives the terminal back as
// it was found and stops the program; SIGCONT takes the terminal again and redraws
// exactly what was shown.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/gif_builder.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace gifscrib::test {
namespace {

// What the terminal shows: every row with its colours, the cursor and its visibility.
struct Shot {
  std::vector<std::string> rows;
  std::vector<int> attrs;
  bool alternate = false;
  bool cursorVisible = false;
  int cursorColumn = 0;
  int cursorRow = 0;
  bool operator==(const Shot&) const = default;
};

Shot shoot(PtySession& pty) {
  VirtualTerminal& vt = pty.screen();
  Shot shot;
  for (int row = 1; row <= vt.rows(); ++row) {
    shot.rows.push_back(vt.rowGlyphs(row));
    for (int column = 1; column <= vt.columns(); ++column) {
      if (!vt.cellGlyph(column, row).empty()) shot.attrs.push_back(vt.cellAttr(column, row));
    }
  }
  shot.alternate = vt.alternateScreen();
  shot.cursorVisible = vt.cursorVisible();
  if (shot.cursorVisible) {
    shot.cursorColumn = vt.cursorColumn();
    shot.cursorRow = vt.cursorRow();
  }
  return shot;
}

// Waits until the screen shows the shot again; false after a few seconds.
bool waitForShot(PtySession& pty, const Shot& wanted) {
  for (int i = 0; i < 250; ++i) {
    if (shoot(pty) == wanted) return true;
    pty.waitForText("\x01", 20);  // takes in what has arrived
  }
  return false;
}

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "line " + std::to_string(i) + " K\xc3\xb6ln \xe6\xbc\xa2\r\n";
  }
  return text;
}

class JobControl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
    dir.write("pic.gif", GifBuilder().header().image().comment(numbered(60)).trailer().bytes());
  }
  static PtyOptions options() {
    PtyOptions o;
    o.asJob = true;
    o.locale = "C.UTF-8";
    o.before = "$ gifscrib pic /v\r\n";
    return o;
  }
  // Stopped with the terminal as found; continued with the screen painted again as it
  // was.
  static void expectStopAndContinue(PtySession& pty, const Shot& before) {
    ASSERT_TRUE(pty.waitStopped());
    expectGivenBack(pty);
    const std::size_t sent = pty.output().size();
    pty.signal(SIGCONT);
    ASSERT_TRUE(pty.waitRunning());
    // The repaint begins with clearing the screen.
    for (int i = 0; i < 250 && pty.output().find("\x1b[2J", sent) == std::string::npos; ++i) {
      pty.waitForText("\x01", 20);
    }
    ASSERT_NE(std::string::npos, pty.output().find("\x1b[2J", sent));
    EXPECT_TRUE(waitForShot(pty, before));

    EXPECT_FALSE(sameModes(pty.modesAtStart(), pty.modes()));  // the program's modes again
  }
  TempDir dir;
};

TEST_F(JobControl, CtrlZInTheViewer) {
  PtySession pty(options());
  ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-24"));
  pty.send("\x1b[6~");
  ASSERT_TRUE(pty.waitForText(" Ln 25-48"));
  const Shot before = shoot(pty);
  const std::size_t sent = pty.output().size();
  pty.send("\x1a");  // Ctrl-Z
  expectStopAndContinue(pty, before);
  // The wheel's mode is given back with the alternate screen, and taken again.
  const std::size_t reset = pty.output().find("\x1b[?1007l", sent);
  ASSERT_NE(std::string::npos, reset);
  EXPECT_NE(std::string::npos, pty.output().find("\x1b[?1007h", reset));
  pty.send("\x1b[B");  // the keys work as before
  ASSERT_TRUE(pty.waitForText(" Ln 26-49"));
  pty.send("q");
  ASSERT_EQ(0, pty.waitExit());
  expectGivenBack(pty);
  EXPECT_TRUE(pty.screen().contains("Completed viewing comment."));
}

TEST_F(JobControl, StopSignalInTheFindPrompt) {
  PtySession pty(options());
  ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-24"));
  pty.send("f");
  ASSERT_TRUE(pty.waitForText("Enter text to find:"));
  pty.send("line 3");
  ASSERT_TRUE(pty.waitForText("line 3___"));
  const Shot before = shoot(pty);
  ASSERT_TRUE(before.cursorVisible);
  pty.signal(SIGTSTP);
  expectStopAndContinue(pty, before);
  pty.send("0\r");  // line 30
  ASSERT_TRUE(pty.waitForText(" Ln 25-48"));
  pty.send("q");
  ASSERT_EQ(0, pty.waitExit());
  expectGivenBack(pty);
}

TEST_F(JobControl, CtrlZAtTheRemovalConfirmation) {
  PtySession pty(options());
  const std::vector<std::uint8_t> original = dir.read("pic.gif");
  ASSERT_TRUE(pty.start({"pic", "/r"}, dir.path()));
  ASSERT_TRUE(pty.waitForText("Press  y  to continue"));
  Shot before = shoot(pty);
  before.rows[0] = "";  // the shell's line, which the program never wrote, is not painted

  pty.send("\x1a");
  expectStopAndContinue(pty, before);
  pty.send("n");
  ASSERT_EQ(0, pty.waitExit());
  EXPECT_TRUE(pty.screen().contains("Abort chosen."));
  EXPECT_EQ(original, dir.read("pic.gif"));
  expectGivenBack(pty);
}

}  // namespace
}  // namespace gifscrib::test
