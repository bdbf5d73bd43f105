// The comment viewer in a real pseudo-terminal: the all-comments view opened, paged and
// searched, the screen given back with the completion line; wide terminals; comment
// bytes that a terminal would act on shown as glyphs.
#include <gtest/gtest.h>
#include <signal.h>

#include "support/gif_builder.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace gifscrib::test {
namespace {

std::string numbered(const std::string& word, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += word + " " + std::to_string(i) + "\r\n";
  return text;
}

class ViewerTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  }

  // Waits until text has gone from the screen; false after the time-out.
  static bool waitUntilGone(PtySession& pty, std::string_view text) {
    for (int i = 0; i < 250; ++i) {
      pty.waitForText("\x01", 20);  // takes in what has arrived
      if (!pty.screen().contains(text)) return true;
    }
    return false;
  }

  TempDir dir;
};

TEST_F(ViewerTerminal, AllCommentsPagedSearchedAndLeft) {
  dir.write("pic.gif", GifBuilder()
                           .header()
                           .image()
                           .comment(numbered("first", 20))
                           .comment(numbered("second", 20))
                           .comment(numbered("third", 20))
                           .trailer()
                           .bytes());
  PtyOptions options;
  options.before = "$ gifscrib pic /va\r\n";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "/va"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-24"));
  EXPECT_TRUE(pty.screen().alternateScreen());
  EXPECT_EQ("PIC.GIF contains 3 comments:", pty.row(1));
  EXPECT_EQ("COMMENT #1 reads:", pty.row(3));
  EXPECT_EQ("first 1", pty.row(5));

  pty.send("\x1b[6~");  // PgDn
  ASSERT_TRUE(pty.waitForText(" Ln 25-48"));
  EXPECT_EQ("COMMENT #2 reads:", pty.row(3));

  pty.send("\x1b[H");  // Home
  ASSERT_TRUE(pty.waitForText(" Ln 1-24"));

  pty.send("f");
  ASSERT_TRUE(pty.waitForText("Enter text to find:"));
  pty.send("SECOND 15\r");  // store line 43: the page moves to show 7 lines above it
  ASSERT_TRUE(pty.waitForText(" Ln 36-59"));
  EXPECT_FALSE(pty.screen().contains("Enter text to find:"));
  EXPECT_EQ("second 15", pty.row(8));
  for (int column = 1; column <= 9; ++column) EXPECT_EQ(0x7F, pty.cellAttr(column, 8)) << column;
  EXPECT_EQ(0x07, pty.cellAttr(10, 8));
  EXPECT_EQ(0x07, pty.cellAttr(1, 7));

  pty.send("r");  // no further occurrence: the box, clear of the match's row
  ASSERT_TRUE(pty.waitForText("Text to find not found."));
  EXPECT_EQ(0, pty.row(12).find("second 19     "));
  EXPECT_EQ(0x70, pty.cellAttr(25, 11));
  EXPECT_EQ("second 15", pty.row(8));
  pty.send("x");
  ASSERT_TRUE(waitUntilGone(pty, "not found"));
  EXPECT_EQ("second 19", pty.row(12));

  pty.send("\x1b");
  ASSERT_EQ(0, pty.waitExit());
  expectGivenBack(pty);
  EXPECT_EQ("$ gifscrib pic /va", pty.row(1));
  EXPECT_EQ("", pty.row(2));
  EXPECT_EQ("Searching for all comments in PIC.GIF (Spacebar aborts) ...", pty.row(3));
  EXPECT_EQ("Completed viewing comments.", pty.row(4));
  EXPECT_EQ("", pty.row(5));
  EXPECT_EQ(1, pty.cursor().column);
  EXPECT_EQ(5, pty.cursor().row);
}

TEST_F(ViewerTerminal, WideTerminalShowsTheStoreInTheFirstEightyColumns) {
  dir.write("pic.gif", GifBuilder()
                           .header()
                           .image()
                           .comment(std::string(100, 'w') + "\r\n" + numbered("line", 40))
                           .trailer()
                           .bytes());
  PtyOptions options;
  options.columns = 100;
  options.rows = 30;
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-29"));
  EXPECT_EQ(std::string(80, 'w'), pty.row(3));  // wrapped at column 80, as on 80 columns
  EXPECT_EQ(std::string(20, 'w'), pty.row(4));
  EXPECT_EQ("line 1", pty.row(5));
  EXPECT_EQ(
      " Ln 1-29     \xE2\x86\x91 \xE2\x86\x93 PgUp PgDn Home End   Find text  Repeat find          "
      "     Quit",
      pty.row(30));
  EXPECT_EQ(0x7F, pty.cellAttr(76, 30));
  pty.send("\x1b[B");
  ASSERT_TRUE(pty.waitForText(" Ln 2-30"));
  EXPECT_EQ(std::string(20, 'w'), pty.row(3));
  pty.send("q");
  ASSERT_EQ(0, pty.waitExit());
  expectGivenBack(pty);
  EXPECT_TRUE(pty.screen().contains("Completed viewing comment."));
}

TEST_F(ViewerTerminal, CommentBytesThatATerminalActsOnAreShownAsGlyphs) {
  // An escape sequence that would clear the screen and set the window title, a bell.
  dir.write("pic.gif", GifBuilder()
                           .header()
                           .image()
                           .comment(std::string("a\x1b[2J\x1b]0;x\x07z\x0e\x7f") + "b")
                           .trailer()
                           .bytes());
  PtyOptions options;
  options.before = "$ earlier line\r\n";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));
  ASSERT_EQ(0, pty.waitExit());
  EXPECT_EQ("$ earlier line", pty.row(1));
  EXPECT_EQ("The Last Comment in PIC.GIF reads:", pty.row(4));
  EXPECT_EQ(
      "a\xE2\x86\x90[2J\xE2\x86\x90]0;xz\xE2\x99\xAB\xE2\x8C\x82"
      "b",
      pty.row(6));
  EXPECT_EQ(1, pty.screen().bells());
  expectGivenBack(pty);
}

// A comment of 200,000 BEL bytes: the terminal hears one bell, and the later BELs show
// as the code page 437 bullet.
TEST_F(ViewerTerminal, ACommentOfBelsRingsOnce) {
  dir.write(
      "pic.gif",
      GifBuilder().header().image().comment("ab" + std::string(200000, '\x07')).trailer().bytes());
  PtySession pty;
  ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-24"));
  EXPECT_EQ(1, pty.screen().bells());
  std::string bullets;
  for (int k = 0; k < 78; ++k) bullets += "\xE2\x80\xA2";
  EXPECT_EQ("ab" + bullets, pty.row(3));
  pty.send("q");
  ASSERT_EQ(0, pty.waitExit());
  EXPECT_EQ(1, pty.screen().bells());
  EXPECT_EQ(std::string::npos, pty.output().find("\x07\x07"));
}

// The wheel: the viewer asks the terminal to send it as cursor keys on the alternate
// screen (alternate scroll mode) and gives that back on leaving, by every way out; the
// mouse itself is never asked for.
TEST_F(ViewerTerminal, WheelScrollsByLinesWithoutCapturingTheMouse) {
  dir.write("pic.gif",
            GifBuilder().header().image().comment(numbered("line", 40)).trailer().bytes());
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "left with q" : "ended by SIGTERM");
    PtySession pty;
    ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));
    ASSERT_TRUE(pty.waitForText(" Ln 1-24"));
    const std::string& out = pty.output();
    const std::size_t entered = out.find("\x1b[?1049h");
    ASSERT_NE(std::string::npos, entered);
    EXPECT_EQ(entered + 8, out.find("\x1b[?1007h"));
    EXPECT_EQ(std::string::npos, out.find("\x1b[?1007l"));
    pty.send("\x1b[B\x1b[B\x1b[B");  // what the terminal sends for the wheel turned down
    ASSERT_TRUE(pty.waitForText(" Ln 4-27"));
    pty.send("\x1bOA");  // and up, with the cursor keys in application mode
    ASSERT_TRUE(pty.waitForText(" Ln 3-26"));
    if (byKey) {
      pty.send("q");
      EXPECT_EQ(0, pty.waitExit());
    } else {
      pty.signal(SIGTERM);
      EXPECT_EQ(128 + SIGTERM, pty.waitExit());
    }
    const std::size_t reset = pty.output().rfind("\x1b[?1007l");
    ASSERT_NE(std::string::npos, reset);
    EXPECT_GT(reset, pty.output().rfind("\x1b[?1007h"));
    EXPECT_LT(reset, pty.output().rfind("\x1b[?1049l"));
    for (const char* capture : {"\x1b[?1000h", "\x1b[?1002h", "\x1b[?1003h", "\x1b[?1006h"}) {
      EXPECT_EQ(std::string::npos, pty.output().find(capture)) << capture + 1;
    }
    expectGivenBack(pty);
  }
}

}  // namespace
}  // namespace gifscrib::test
