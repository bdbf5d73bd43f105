// Window changes in a real pseudo-terminal: after any sequence of them the terminal shows
// exactly what a run started at the final size shows, in the viewer (its page, status
// row, find prompt and not-found box placed again) and on the screen it gives back.
#include <gtest/gtest.h>

#include "support/gif_builder.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace gifscrib::test {
namespace {

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "line " + std::to_string(i) + " \xc3\xa9t\xc3\xa9 \xe6\xbc\xa2\r\n";
  return text;
}

// Every cell from row fromRow on (its character with marks, its colours), the cursor and
// its visibility.
void expectSameScreen(PtySession& a, PtySession& b, int fromRow = 1) {
  VirtualTerminal& x = a.screen();
  VirtualTerminal& y = b.screen();
  ASSERT_EQ(x.columns(), y.columns());
  ASSERT_EQ(x.rows(), y.rows());
  for (int row = fromRow; row <= x.rows(); ++row) {
    EXPECT_EQ(y.rowGlyphs(row), x.rowGlyphs(row)) << "row " << row;
    for (int column = 1; column <= x.columns(); ++column) {
      if (x.cellGlyph(column, row).empty()) continue;  // a wide character's right half
      EXPECT_EQ(y.cellAttr(column, row), x.cellAttr(column, row)) << column << ", " << row;
    }
  }
  EXPECT_EQ(y.alternateScreen(), x.alternateScreen());
  EXPECT_EQ(y.cursorVisible(), x.cursorVisible());
  if (y.cursorVisible()) {
    EXPECT_EQ(y.cursorColumn(), x.cursorColumn());
    EXPECT_EQ(y.cursorRow(), x.cursorRow());
  }
}

class ResizeTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
    dir.write("pic.gif", GifBuilder().header().image().comment(numbered(60)).trailer().bytes());
  }

  static PtyOptions options(int columns, int rows) {
    PtyOptions o;
    o.columns = columns;
    o.rows = rows;
    o.locale = "C.UTF-8";
    o.before = "$ gifscrib pic /v\r\n";
    return o;
  }

  TempDir dir;
};

TEST_F(ResizeTerminal, ViewerFollowsGrowAndShrinkBelowItsStatusRow) {
  PtySession a(options(80, 25));
  ASSERT_TRUE(a.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(a.waitForText(" Ln 1-24"));
  a.send("\x1b[6~");  // PgDn
  ASSERT_TRUE(a.waitForText(" Ln 25-48"));
  a.resize(100, 30);
  ASSERT_TRUE(a.waitForText(" Ln 25-53"));  // the same top line, a taller page
  a.resize(80, 12);                         // the old status row is gone
  ASSERT_TRUE(a.waitForText(" Ln 25-35"));
  a.send("\x1b[6~");  // by the new page height
  ASSERT_TRUE(a.waitForText(" Ln 36-46"));

  PtySession b(options(80, 12));
  ASSERT_TRUE(b.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(b.waitForText(" Ln 1-11"));
  for (int i = 0; i < 35; ++i) b.send("\x1b[B");
  ASSERT_TRUE(b.waitForText(" Ln 36-46"));
  expectSameScreen(a, b);

  // Left: the screen from before the viewer, at the new size. What the terminal showed
  // before the program (the shell's line) is not known after a resize: it is blank.
  a.send("q");
  b.send("q");
  ASSERT_EQ(0, a.waitExit());
  ASSERT_EQ(0, b.waitExit());
  expectGivenBack(a);
  EXPECT_EQ("", a.row(1));
  EXPECT_EQ("Completed viewing comment.", a.row(4));
  expectSameScreen(a, b, 2);
}

TEST_F(ResizeTerminal, FindPromptAndNotFoundBoxArePlacedAgain) {
  PtySession a(options(80, 25));
  ASSERT_TRUE(a.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(a.waitForText(" Ln 1-24"));
  a.send("f");
  ASSERT_TRUE(a.waitForText("Enter text to find:"));
  a.send("line 4");
  ASSERT_TRUE(a.waitForText("line 4___"));
  a.resize(80, 12);
  ASSERT_TRUE(a.waitForText(" Ln 1-11"));

  PtySession b(options(80, 12));
  ASSERT_TRUE(b.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(b.waitForText(" Ln 1-11"));
  b.send("f");
  ASSERT_TRUE(b.waitForText("Enter text to find:"));
  b.send("line 4");
  ASSERT_TRUE(b.waitForText("line 4___"));
  expectSameScreen(a, b);

  // The search then runs on the new page, and its box is placed again too.
  for (PtySession* p : {&a, &b}) {
    p->send("zz\r");
    ASSERT_TRUE(p->waitForText("Text to find not found."));
  }
  expectSameScreen(a, b);
  a.resize(100, 30);
  ASSERT_TRUE(a.waitForText(" Ln 1-29"));

  PtySession c(options(100, 30));
  ASSERT_TRUE(c.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(c.waitForText(" Ln 1-29"));
  c.send("fline 4zz\r");
  ASSERT_TRUE(c.waitForText("Text to find not found."));
  expectSameScreen(a, c);

  for (PtySession* p : {&a, &c}) {
    p->send("x");  // the box goes
    p->send("q");
    ASSERT_EQ(0, p->waitExit());
    expectGivenBack(*p);
  }
}

TEST_F(ResizeTerminal, AResizeDuringASearchChangesOnlyTheDrawing) {
  // Enough image data that the search for all comments takes a while.
  const Bytes pixels(24 * 1024 * 1024, 0x55);
  dir.write("big.gif",
            GifBuilder().header().imageWithData(pixels).comment("found me").trailer().bytes());
  PtySession a(options(80, 25));
  ASSERT_TRUE(a.start({"big", "/va"}, dir.path()));
  a.resize(60, 10);
  a.resize(90, 14);
  ASSERT_EQ(0, a.waitExit(60000));
  EXPECT_FALSE(a.screen().contains("Abort chosen.")) << a.output();

  PtySession b(options(90, 14));
  ASSERT_TRUE(b.start({"big", "/va"}, dir.path()));
  ASSERT_EQ(0, b.waitExit(60000));
  EXPECT_TRUE(b.screen().contains("found me"));
  expectSameScreen(a, b, 2);
}

// A window narrower than a store line: the viewer wraps each line at the window's width,
// the pager's keys move it, and a wider window takes it back to one row a line.
TEST_F(ResizeTerminal, NarrowWindowWrapsTheViewerAtItsWidth) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += std::string(60, '-') + "end " + std::to_string(i) + "\r\n";
  dir.write("wide.gif", GifBuilder().header().image().comment(text).trailer().bytes());
  PtySession a(options(60, 20));
  ASSERT_TRUE(a.start({"wide", "/v"}, dir.path()));
  ASSERT_TRUE(a.waitForText(" Ln 1-11"));
  // The header, a blank line, then each comment line on two rows.
  EXPECT_EQ(std::string(60, '-'), a.row(3));
  EXPECT_EQ("end 1", a.row(4));
  a.send(" ");  // Space: a page of 19 rows on
  ASSERT_TRUE(a.waitForText(" Ln 11-20"));
  EXPECT_EQ("end 9", a.row(1));
  a.send("kK");  // two rows back
  ASSERT_TRUE(a.waitForText(" Ln 10-19"));
  EXPECT_EQ("end 8", a.row(1));
  a.resize(80, 20);
  ASSERT_TRUE(a.waitForText(" Ln 10-28"));
  EXPECT_EQ(std::string(60, '-') + "end 8", a.row(1));
  a.send("q");
  EXPECT_EQ(0, a.waitExit());
  expectGivenBack(a);
}

// Windows too small for a page or a box: the keys go on working and nothing breaks; back
// at a usable size the viewer is as a run of that size shows it.
TEST_F(ResizeTerminal, TinyWindowsBreakNothing) {
  PtySession a(options(80, 25));
  ASSERT_TRUE(a.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(a.waitForText(" Ln 1-24"));
  for (const auto& [columns, rows] : {std::pair{10, 1}, std::pair{1, 2}, std::pair{30, 3}}) {
    a.resize(columns, rows);
    a.send("\x1b[6~\x1b[Bfline\r");
    a.send("rx");
  }
  a.resize(80, 25);
  // Home, End, Home: the page drawn afresh wherever it was, without a highlight.
  a.send("\x1b[H\x1b[F");
  ASSERT_TRUE(a.waitForText(" Ln 40-63"));
  a.send("\x1b[H");
  ASSERT_TRUE(a.waitForText(" Ln 1-24"));
  PtySession b(options(80, 25));
  ASSERT_TRUE(b.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(b.waitForText(" Ln 1-24"));
  expectSameScreen(a, b, 1);
  a.send("q");
  EXPECT_EQ(0, a.waitExit());
  expectGivenBack(a);
}

}  // namespace
}  // namespace gifscrib::test
