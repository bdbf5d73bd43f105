// Comment text that is UTF-8, loaded into the line store on a console that shows it as
// characters: columns counted by width, wide characters never split by the wrap, marks
// kept with their character, unsafe characters shown as stand-ins; every other comment
// keeps its code page 437 glyphs.
#include <gtest/gtest.h>

#include "screen/cp437.h"
#include "viewer/line_store.h"
#include "viewer/viewer_fixture.h"
#include "viewer/viewer_screen.h"

namespace gifscrib::test {
namespace {

constexpr std::int64_t kCommentOffset = 13;

// The store lines from line 3 on as the screen shows them, as UTF-8.
std::vector<std::string> shownLines(ViewerFixture& f, const std::vector<std::string>& blocks,
                                    bool unicodeConsole = true) {
  f.console.setShowsUnicode(unicodeConsole);
  f.openGif(GifBuilder().header().commentBlocks(blocks).trailer());
  fillStore(f.run);
  setStoreLine(f.run, 1, "HEADER");
  loadCommentLines(f.run, kCommentOffset, 3);
  std::vector<std::string> lines;
  for (int line = 3; line <= f.run.viewer.viewerLineCount; ++line) {
    lines.push_back(f.console.cellsAsUtf8(storeCells(f.run.viewer.lines[line])));
  }
  return lines;
}

std::string times(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

struct UnicodeCase {
  const char* name;
  std::vector<std::string> blocks;
  std::vector<std::string> lines;
};

const std::string a78(78, 'a');
const std::string a79(79, 'a');
const std::string kAcute = "\xcc\x81";  // U+0301, a combining mark
const std::string kFffd = "\xef\xbf\xbd";

const UnicodeCase kCases[] = {
    {"ascii only: code page 437 as before", {"hello \x01"}, {"hello \xe2\x98\xba"}},
    {"latin accents",
     {"Gr\xc3\xbc\xc3\x9f"
      "e aus K\xc3\xb6ln"},
     {"Gr\xc3\xbc\xc3\x9f"
      "e aus K\xc3\xb6ln"}},
    {"a character split between sub-blocks",
     {"Gr\xc3",
      "\xbc\xc3\x9f"
      "e"},
     {"Gr\xc3\xbc\xc3\x9f"
      "e"}},
    {"a wide character on the last column wraps whole",
     {a79 + "\xe6\xbc\xa2\xe5\xad\x97"},
     {a79, "\xe6\xbc\xa2\xe5\xad\x97"}},
    {"a wide character fills the last two columns",
     {a78 + "\xe6\xbc\xa2"
            "b"},
     {a78 + "\xe6\xbc\xa2", "b"}},
    {"an emoji takes two columns",
     {a78 + "\xf0\x9f\x98\x80"
            "b"},
     {a78 + "\xf0\x9f\x98\x80", "b"}},
    {"combining marks take no column",
     {times("e" + kAcute, 80) + "z"},
     {times("e" + kAcute, 80), "z"}},
    {"a mark at the start of a line stands on a space",
     {"x\n" + kAcute + "y"},
     {"x", " " + kAcute + "y"}},
    {"a bidi override is a stand-in",
     {"abc\xe2\x80\xae"
      "def \xc3\xa9"},
     {"abc" + kFffd + "def \xc3\xa9"}},
    {"c1 controls are stand-ins",
     {"x\xc2\x85y\xc2\x9b"
      "z"},
     {"x" + kFffd + "y" + kFffd + "z"}},
    {"a zero-width space is a stand-in",
     {"a\xe2\x80\x8b"
      "b \xc3\xa9"},
     {"a" + kFffd + "b \xc3\xa9"}},
    {"c0 controls and del keep their glyphs",
     {"\xc3\xa9\x01\x7f"},
     {"\xc3\xa9\xe2\x98\xba\xe2\x8c\x82"}},
    {"a tab is eight columns", {"\xc3\xa9\tx"}, {"\xc3\xa9        x"}},
    {"invalid utf-8 anywhere: code page 437 for all",
     {"caf\xe9 \xc3\xbc"},
     {"caf\xce\x98 \xe2\x94\x9c\xe2\x95\x9d"}},
    {"code page 437 box art", {"\xc9\xcd\xbb"}, {"\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"}},
    {"code page 437 text that is valid utf-8 by chance",
     {"Photoshop\xc2\xa8 4.0"},
     {"Photoshop\xc2\xa8 4.0"}},
};

TEST(UnicodeLines, WidthAndWrap) {
  for (const UnicodeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ViewerFixture f;
    EXPECT_EQ(c.lines, shownLines(f, c.blocks));
  }
}

TEST(UnicodeLines, WithoutAUtf8LocaleEveryByteKeepsItsGlyph) {
  ViewerFixture f;
  const std::string text =
      "Gr\xc3\xbc\xc3\x9f"
      "e \xe6\xbc\xa2";
  EXPECT_EQ(std::vector<std::string>{cp437ToUtf8(text)}, shownLines(f, {text}, false));
}

TEST(UnicodeLines, ACarriageReturnOverwritingHalfAWideCharacterLeavesNoHalf) {
  ViewerFixture f;
  // A CR on a line that wrapped goes back to its column 1; the x then overwrites the
  // left half of the first wide character there.
  const std::string wideRow = times("\xe6\xbc\xa2", 40);
  EXPECT_EQ((std::vector<std::string>{wideRow, "x \xe5\xad\x97"}),
            shownLines(f, {wideRow + "\xe6\xbc\xa2\xe5\xad\x97\rx"}));
}

TEST(UnicodeLines, TheStoreStopsAtItsLineLimitCountingColumns) {
  ViewerFixture f;
  // 700 lines of 40 wide characters each, and more.
  const std::string text = times("\xe6\xbc\xa2", 40 * 701);
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < text.size(); at += 255) blocks.push_back(text.substr(at, 255));
  const std::vector<std::string> lines = shownLines(f, blocks);
  EXPECT_GE(f.run.viewer.viewerLineCount, viewerLineLimit - 1);
  for (const std::string& line : lines) ASSERT_EQ(times("\xe6\xbc\xa2", 40), line);
}

}  // namespace
}  // namespace gifscrib::test
