#include "viewer/line_store.h"

#include <gtest/gtest.h>

#include "viewer/viewer_fixture.h"

namespace gifscrib::test {
namespace {

constexpr std::int64_t kCommentOffset = 13;  // right after the header and screen descriptor

// The length of a GIF sub-block is one byte, so a block holds at most 255 bytes: 512 bytes of text
// split into 255, 255 and 2. Empty text gives no block.
std::vector<std::string> splitBlocks(const std::string& text) {
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < text.size(); at += 255) blocks.push_back(text.substr(at, 255));
  return blocks;
}

// Loads one comment under a header on line 1, text from line 3; the text lines it gave.
std::vector<std::string> loadedTextLines(ViewerFixture& f, const GifBuilder& gif) {
  f.openGif(gif);
  fillStore(f.run);
  setStoreLine(f.run, 1, "HEADER");
  loadCommentLines(f.run, kCommentOffset, 3);
  // A count below 3 means trimming went back past the first text line, which leaves no range to
  // read.
  if (f.run.viewer.viewerLineCount < 3) return {};
  return f.storeText(3, f.run.viewer.viewerLineCount);
}

struct LoadCase {
  const char* name;
  std::vector<std::string> blocks;
  std::vector<std::string> lines;
};

// These stay above the table: strings at namespace scope are initialised in order of definition,
// and kLoadCases copies from them.
const std::string a80(80, 'a');
const std::string a100(100, 'a');

// A tab is eight blanks, not a jump to a tab stop: after 76 characters, four blanks end the line
// and four start the next. The eightieth character already moves on to a new line, so a following
// LF leaves that line blank, while a lone CR just returns to its first column. Hence 100 a's, CR
// and XYZ put XYZ over the first three of the 20 wrapped a's. Literals are split after a hex
// escape where the next letter would be read as a hex digit.
const LoadCase kLoadCases[] = {
    {"plain text", {"hello"}, {"hello"}},
    {"spaces, tabs and line ends only", {"  \t \r\n\t\n\r\r\n  "}, {}},
    {"lf ends a line", {"abc\ndef"}, {"abc", "def"}},
    {"crlf ends a line", {"abc\r\ndef"}, {"abc", "def"}},
    {"lone cr ends a line", {"abc\rdef"}, {"abc", "def"}},
    {"cr cr adds a blank line", {"abc\r\rd"}, {"abc", "", "d"}},
    {"cr cr cr adds two", {"abc\r\r\rd"}, {"abc", "", "", "d"}},
    {"cr after lf only returns", {"abc\n\rd"}, {"abc", "d"}},
    {"leading line ends stay", {"\r\n\nabc"}, {"", "", "abc"}},
    {"trailing line ends trim away", {"abc\r\n\r\n\n\n"}, {"abc"}},
    {"80 then crlf leaves a blank line", {a80 + "\r\nz"}, {a80, "", "z"}},
    {"80 then lf leaves a blank line", {a80 + "\nz"}, {a80, "", "z"}},
    {"80 then lone cr leaves none", {a80 + "\rz"}, {a80, "z"}},
    {"cr after a wrap overwrites", {a100 + "\rXYZ"}, {a80, "XYZ" + std::string(17, 'a')}},
    {"tab at column 77 wraps", {std::string(76, 'x') + "\ty"}, {std::string(76, 'x'), "    y"}},
    {"tab filling to column 80", {std::string(72, 'x') + "\ty"}, {std::string(72, 'x'), "y"}},
    {"tab counts as a character for cr", {"\t\rb"}, {"", "b"}},
    {"backspace dropped",
     {"ab\x08"
      "c"},
     {"abc"}},
    {"control and high bytes placed",
     {std::string("\x01\x1a\x1b\x7f\xff", 5)},
     {"\x01\x1a\x1b\x7f\xff"}},
    {"cr ending a sub-block, lf starting the next", {"abc\r", "\ndef"}, {"abc", "def"}},
    {"cr ending a sub-block, text after", {"abc\r", "def"}, {"abc", "def"}},
    {"text runs on across sub-blocks", {"ab", "cd"}, {"abcd"}},
};

TEST(LoadCommentLines, DecodesLineEndsWrapsAndTabs) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    ViewerFixture f;
    EXPECT_EQ(c.lines, loadedTextLines(f, GifBuilder().header().commentBlocks(c.blocks).trailer()));
  }
}

TEST(LoadCommentLines, EmptyCommentTrimsBackToTheHeader) {
  ViewerFixture f;
  EXPECT_TRUE(loadedTextLines(f, GifBuilder().header().emptyComment().trailer()).empty());
  EXPECT_EQ(1, f.run.viewer.viewerLineCount);
}

TEST(LoadCommentLines, KeepsEveryLineAtEightyColumnsAndPlacesNoConsoleControls) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  ViewerFixture f;
  loadedTextLines(f, GifBuilder().header().commentBlocks(splitBlocks(every + every)).trailer());
  for (int line = 1; line <= viewerLineLimit; ++line) {
    const ViewerLine& slot = f.run.viewer.lines[line];
    ASSERT_EQ(80, slot.length) << "line " << line;
    for (char c : slot.text()) {
      const auto byte = static_cast<std::uint8_t>(c);
      // The second BEL of the text stands as its character (shown as its glyph).
      EXPECT_TRUE(byte != 8 && byte != 9 && byte != 10 && byte != 13) << "line " << line;
    }
  }
  // The array has a slot beyond the limit; its length of 0 shows that loading wrote nothing there.
  EXPECT_EQ(0, f.run.viewer.lines[viewerLineLimit + 1].length);
}

// A text of many BELs must not ring on and on: the first BEL of a view rings and takes no
// column, later ones stand as their code page 437 character, also in a later comment of
// the same view; the next view rings again.
TEST(LoadCommentLines, RingsOnceForTheViewAndShowsLaterBelsAsCharacters) {
  ViewerFixture f;
  EXPECT_EQ((std::vector<std::string>{"a\x07\x07"
                                      "b"}),
            loadedTextLines(f, GifBuilder()
                                   .header()
                                   .comment("\x07"
                                            "a\x07\x07"
                                            "b")
                                   .trailer()));
  EXPECT_EQ(1, f.console.bellCount());
  EXPECT_EQ("", f.console.rowText(1));

  // The same comment again without refilling the store: the bell has already rung for this view,
  // so the leading BEL now takes a column.
  loadCommentLines(f.run, kCommentOffset, f.run.viewer.viewerLineCount + 2);
  EXPECT_EQ(1, f.console.bellCount());
  EXPECT_EQ(
      "\x07"
      "a\x07\x07"
      "b",
      f.storeText(f.run.viewer.viewerLineCount, f.run.viewer.viewerLineCount).front());

  fillStore(f.run);
  loadCommentLines(f.run, kCommentOffset, 3);
  EXPECT_EQ(2, f.console.bellCount());
}

TEST(LoadCommentLines, CountSinceTheLastLineEndCarriesOverToTheNextComment) {
  struct Case {
    const char* name;
    std::string first;
    int secondTextLine;  // where "def" lands, relative to the second comment's start line
  };
  const Case cases[] = {
      {"first ends without a line end: the cr ends a line", "abc", 1},
      {"first ends with a line end: the cr only returns", "abc\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture f;
    GifBuilder gif;
    gif.header().comment(c.first);
    // Taken before the second comment is appended, so the size so far is the offset where that
    // comment starts.
    const std::int64_t second = static_cast<std::int64_t>(gif.size());
    f.openGif(gif.comment("\rdef").trailer());
    fillStore(f.run);
    setStoreLine(f.run, 1, "HEADER");
    loadCommentLines(f.run, kCommentOffset, 3);
    const int textStartLine = f.run.viewer.viewerLineCount + 5;
    loadCommentLines(f.run, second, textStartLine);
    EXPECT_EQ(textStartLine + c.secondTextLine, f.run.viewer.viewerLineCount);
    EXPECT_EQ("def", trimmed(f.run.viewer.lines[f.run.viewer.viewerLineCount].text()));
  }
}

TEST(LoadCommentLines, StopsAtTheLineLimit) {
  std::string lines;
  for (int i = 0; i < 800; ++i) lines += "a\n";
  ViewerFixture f;
  loadedTextLines(f, GifBuilder().header().commentBlocks(splitBlocks(lines)).trailer());
  EXPECT_EQ(700, f.run.viewer.viewerLineCount);
  EXPECT_EQ("a", trimmed(f.run.viewer.lines[700].text()));

  completeForViewing(f.run, 25);
  EXPECT_EQ(700, f.run.viewer.viewerLineCount);
  EXPECT_EQ(" ***********  NOTE: The viewer limit of 700 lines has been reached  ***********",
            f.run.viewer.lines[700].text());
  EXPECT_EQ(79, f.run.viewer.lines[700].length);
}

TEST(LoadCommentLines, StopsWhenASubBlockEndsOnTheLastLine) {
  // 697 line ends take the text from line 3 to line 700, ending exactly with a sub-block.
  std::string lines;
  for (int i = 0; i < 697; ++i) lines += "a\n";
  std::vector<std::string> blocks = splitBlocks(lines.substr(0, 1275));
  blocks.push_back(lines.substr(1275));
  blocks.push_back("zzz");
  ViewerFixture f;
  loadedTextLines(f, GifBuilder().header().commentBlocks(blocks).trailer());
  EXPECT_EQ(699, f.run.viewer.viewerLineCount);  // line 700 was opened, left blank, trimmed
  EXPECT_TRUE(f.run.viewer.lines[700].isBlank());
}

TEST(CompleteForViewing, AddsABlankLineOnlyWhenTheTextFillsAPage) {
  struct Case {
    int count;
    int after;
  };
  // With 25 rows the change comes between 23 and 24 lines. From 699 the added line is 700 itself
  // and stays blank: the limit note is for text that already reached it.
  const Case cases[] = {{12, 12}, {23, 23}, {24, 25}, {100, 101}, {699, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ViewerFixture f;
    fillStore(f.run);
    f.run.viewer.viewerLineCount = c.count;
    completeForViewing(f.run, 25);
    EXPECT_EQ(c.after, f.run.viewer.viewerLineCount);
    EXPECT_TRUE(f.run.viewer.lines[700].isBlank());
  }
}

TEST(SetStoreLine, PadsAndCutsToEightyColumns) {
  ViewerFixture f;
  setStoreLine(f.run, 1, "short");
  setStoreLine(f.run, 2, std::string(90, 'x'));
  EXPECT_EQ("short" + std::string(75, ' '), f.run.viewer.lines[1].text());
  EXPECT_EQ(std::string(80, 'x'), f.run.viewer.lines[2].text());
}

}  // namespace
}  // namespace gifscrib::test
