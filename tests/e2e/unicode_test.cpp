// UTF-8 comment text in a UTF-8 terminal: shown as its characters in the viewer (wide
// characters in two cells, marks with their letter), found by text typed as UTF-8 with
// case folding, highlighted over its columns; and in the transcript of a run without a
// terminal.
#include <gtest/gtest.h>

#include "support/detached_run.h"
#include "support/gif_builder.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace gifscrib::test {
namespace {

const std::string kCologne =
    "Gr\xc3\xbc\xc3\x9f"
    "e aus K\xc3\xb6ln \xe2\x80\x94 \xe2\x98\x83";
const std::string kKanji = "\xe6\xbc\xa2\xe5\xad\x97";                  // two wide characters
const std::string kGreek = "\xce\xa3\xce\x9f\xce\xa6\xce\x8a\xce\x91";  // ΣΟΦΊΑ
const std::string kMoscow = "\xd0\x9c\xd0\x9e\xd0\xa1\xd0\x9a\xd0\x92\xd0\x90";  // МОСКВА

std::string comment() {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += kCologne + "\r\n";
  text += "tea " + kKanji + " e\xcc\x81t\xc3\xa9\r\n";
  text += kGreek + " " + kMoscow + "\r\n";
  return text;
}

// Waits until the cell has the attribute; false after a few seconds.
bool waitForAttr(PtySession& pty, int column, int row, int attr) {
  for (int i = 0; i < 250; ++i) {
    if (pty.cellAttr(column, row) == attr) return true;
    pty.waitForText("\x01", 20);  // takes in what has arrived
  }
  return false;
}

class UnicodeTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
    dir.write("pic.gif", GifBuilder().header().image().comment(comment()).trailer().bytes());
  }
  TempDir dir;
};

TEST_F(UnicodeTerminal, ViewerShowsTheCharactersInTheirColumns) {
  PtyOptions options;
  options.locale = "C.UTF-8";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-24"));

  // Typed as UTF-8, upper case: found by characters, the highlight over its columns.
  pty.send("f");
  ASSERT_TRUE(pty.waitForText("Enter text to find:"));
  pty.send("K\xc3\x96LN\r");  // KÖLN, on store line 33
  ASSERT_TRUE(pty.waitForText(" Ln 13-36"));
  VirtualTerminal& screen = pty.screen();
  EXPECT_EQ(kCologne, screen.rowGlyphs(21));
  for (int column = 1; column <= 15; ++column) {
    EXPECT_EQ(column >= 11 && column <= 14 ? 0x7F : 0x07, pty.cellAttr(column, 21)) << column;
  }
  EXPECT_EQ("tea " + kKanji + " e\xcc\x81t\xc3\xa9", screen.rowGlyphs(22));
  EXPECT_EQ("\xe6\xbc\xa2", screen.cellGlyph(5, 22));
  EXPECT_EQ("", screen.cellGlyph(6, 22));  // the right half of the wide character
  EXPECT_EQ("\xe5\xad\x97", screen.cellGlyph(7, 22));
  EXPECT_EQ("e\xcc\x81", screen.cellGlyph(10, 22));  // the mark takes no column
  EXPECT_EQ("t", screen.cellGlyph(11, 22));

  // Two wide characters: four columns highlighted.
  pty.send("f");
  ASSERT_TRUE(pty.waitForText("Enter text to find:"));
  pty.send("\x1b[F");  // End: after the old text
  for (int i = 0; i < 4; ++i) pty.send("\x7f");
  pty.send(kKanji + "\r");
  ASSERT_TRUE(waitForAttr(pty, 5, 22, 0x7F));
  for (int column : {4, 5, 7, 9}) {  // the right halves read back without colours
    EXPECT_EQ(column >= 5 && column <= 8 ? 0x7F : 0x07, pty.cellAttr(column, 22)) << column;
  }

  // Greek and Cyrillic fold their case.
  pty.send("f\x1b[F");
  for (int i = 0; i < 2; ++i) pty.send("\x7f");
  pty.send("\xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1 \xd0\xbc\xd0\xbe\xd1\x81\r");  // σοφία мос
  ASSERT_TRUE(waitForAttr(pty, 1, 23, 0x7F));
  for (int column = 1; column <= 10; ++column) {
    EXPECT_EQ(column <= 9 ? 0x7F : 0x07, pty.cellAttr(column, 23)) << column;
  }

  pty.send("q");
  ASSERT_EQ(0, pty.waitExit());
  expectGivenBack(pty);
}

TEST_F(UnicodeTerminal, WithoutAUtf8LocaleTheBytesKeepTheirCodePageGlyphs) {
  PtySession pty;  // the C locale
  ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-24"));
  pty.send("\x1b[F");  // End
  ASSERT_TRUE(pty.waitForText(" Ln 13-36"));
  EXPECT_EQ(
      "Gr\xe2\x94\x9c\xe2\x95\x9d\xe2\x94\x9c\xc6\x92"
      "e aus K",
      pty.screen().rowGlyphs(21).substr(0, 20));
  pty.send("q");
  ASSERT_EQ(0, pty.waitExit());
}

// File names too: in a UTF-8 terminal a name written as stored shows as its characters,
// and a run without a terminal writes them into its transcript.
TEST_F(UnicodeTerminal, NamesShowAsTheirCharacters) {
  const std::string name = kKanji + "caf\xc3\xa9.gif";
  dir.write(name, GifBuilder().header().comment("one").trailer().bytes());
  PtyOptions options;
  options.locale = "C.UTF-8";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({name}, dir.path()));
  ASSERT_EQ(0, pty.waitExit());
  EXPECT_EQ(name + " contains one comment only.", pty.screen().rowGlyphs(2)) << pty.output();
  const DetachedRun detached = runDetached({"/a", "."}, {}, 0, "en_US.UTF-8");
  EXPECT_NE(std::string::npos, detached.out.find("\n./" + name + " contains 1 comment only."))
      << detached.out;
}

TEST(UnicodeTranscript, ARunWithoutATerminalShowsTheCharacters) {
  TempDir dir;
  dir.write("pic.gif", GifBuilder().header().image().comment(kCologne).trailer().bytes());
  const DetachedRun utf8 = runDetached({"pic", "/v"}, {}, 0, "en_US.UTF-8");
  EXPECT_NE(std::string::npos, utf8.out.find("\n" + kCologne + "\n")) << utf8.out;
  // Extraction is byte for byte, whatever the locale.
  const DetachedRun extract = runDetached({"pic", "/x"}, {}, 0, "en_US.UTF-8");
  EXPECT_EQ(0, extract.exitCode);
  const std::vector<std::uint8_t> extracted = dir.read("X1.TXT");
  EXPECT_EQ(kCologne, std::string(extracted.begin(), extracted.end()));
  const DetachedRun plain = runDetached({"pic", "/v"});
  EXPECT_EQ(std::string::npos, plain.out.find(kCologne));
  EXPECT_NE(std::string::npos, plain.out.find("Gr\xe2\x94\x9c\xe2\x95\x9d")) << plain.out;
}

}  // namespace
}  // namespace gifscrib::test
