/*
 * Drives the viewer's find command with scripted keys and checks the screen as it stood at each
 * key read. A test fills the store, runWithKeys queues the codes and runs the viewer, and the
 * console then holds one KeyMoment per read, in order. Moment i is therefore the screen while key
 * i was awaited, showing the effect of the keys before it; inserting a key into a list shifts the
 * indexes after it. Cells and cursor positions count from 1, while the rows vector counts from 0.
 */
#include "viewer/find.h"

#include <gtest/gtest.h>

#include "viewer/viewer_fixture.h"

namespace gifscrib::test {
namespace {

// Second codes of extended keys, so a test has to send 0 before each. Alone they are letters: 0x47
// would be typed as G.
constexpr int kHome = 0x47, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kIns = 0x52, kDel = 0x53;
constexpr int kPgDn = 0x51;
constexpr int kEnter = 13, kEsc = 27, kBackspace = 8;

// Key codes as the keyboard gives them: 0 to 255 for the bytes.
std::vector<int> typed(const std::string& text) {
  std::vector<int> codes;
  // The cast keeps bytes from 0x80 up positive where char is signed: 0x90 gives 144, not -112.
  for (char c : text) codes.push_back(static_cast<std::uint8_t>(c));
  return codes;
}

// Joins key lists into one script. A braced list cannot be an operand, which is why the tests
// spell out std::vector<int>{...}.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Codes are queued singly, so an extended key takes two reads and leaves two moments.
void runWithKeys(ViewerFixture& f, const std::vector<int>& keys) {
  for (int k : keys) f.console.pushKeys({k});
  runViewer(f.run);
}

// Reads cell by cell and keeps trailing blanks, so the padding around a box can be compared too;
// line-drawing characters appear as their single byte codes.
std::string cellsText(const KeyMoment& m, int column, int row, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += static_cast<char>(m.at(c, row).ch);
  return text;
}

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The columns of `row` shown in the highlight attribute, as "first-last"; "" for none.
std::string highlighted(const KeyMoment& m, int row) {
  // Only the outermost highlighted columns are kept, so a gap between them would not show. Column
  // 0 does not exist and serves as "none yet".
  int first = 0, last = 0;
  for (int c = 1; c <= 80; ++c) {
    if (m.at(c, row).attr == 0x7F) {
      if (first == 0) first = c;
      last = c;
    }
  }
  return first == 0 ? "" : std::to_string(first) + "-" + std::to_string(last);
}

bool showsNotFoundBox(const KeyMoment& m) {
  for (const std::string& row : m.rows) {
    if (row.find("Text to find not found.") != std::string::npos) return true;
  }
  return false;
}

// The box covers columns 12 to 67: a blank, the corner, 52 bars, the other corner and a blank make
// 56. On its middle row 23 characters come before the field, which puts the field and the cursor
// at 12 + 23 = 35.
TEST(Find, PromptBoxAndItsRemoval) {
  ViewerFixture f;
  f.setStore(numberedLines(100));
  runWithKeys(f, {'F', kEnter, kEsc});
  const auto& m = f.console.moments;
  ASSERT_EQ(3u, m.size());  // no not-found box: an empty text searches nothing
  const KeyMoment& prompt = m[1];
  EXPECT_EQ(" \xC9" + repeated("\xCD", 52) + "\xBB ", cellsText(prompt, 12, 12, 56));
  EXPECT_EQ(" \xBA Enter text to find: " + std::string(30, '_') + " \xBA ",
            cellsText(prompt, 12, 13, 56));
  EXPECT_EQ(" \xC8" + repeated("\xCD", 52) + "\xBC ", cellsText(prompt, 12, 14, 56));
  // Text left of the box stays visible, and attribute 0x07 at column 68 shows that the box ends at
  // 67.
  EXPECT_EQ("line 12    ", cellsText(prompt, 1, 12, 11));
  for (int row = 12; row <= 14; ++row) {
    EXPECT_EQ(0x70, prompt.at(12, row).attr);
    EXPECT_EQ(0x70, prompt.at(67, row).attr);
    EXPECT_EQ(0x07, prompt.at(68, row).attr);
  }
  EXPECT_EQ(35, prompt.cursorColumn);
  EXPECT_EQ(13, prompt.cursorRow);
  EXPECT_EQ(0x0D0E, prompt.cursorShape);

  // While Esc is awaited the box is gone: the covered lines are back, and the cursor is switched
  // off and parked in the last corner.
  const KeyMoment& after = m[2];
  EXPECT_EQ("line 12", after.rows[11]);
  EXPECT_EQ("line 13", after.rows[12]);
  EXPECT_EQ("line 14", after.rows[13]);
  EXPECT_EQ(0x07, after.at(40, 13).attr);
  EXPECT_TRUE(after.cursorShape & kCursorOffBit);
  EXPECT_EQ(80, after.cursorColumn);
  EXPECT_EQ(25, after.cursorRow);
  EXPECT_TRUE(f.run.viewer.findText.empty());
}

TEST(Find, SearchCasesOnOneLine) {
  struct Case {
    const char* name;
    std::string line;
    std::string text;
    std::string columns;  // highlighted columns on row 5; "" = not found
  };
  // The bracket case matters because [ and { differ by 0x20, just as the two cases of a letter do,
  // so folding without a range check would match them. In the high byte case the letters fold but
  // 0x82 and 0x90 stay different, so the word at columns 1-4 fails and the one at 6-9 is found.
  // Blanks shown after a line's end are not part of it, hence no match for "b ".
  const Case cases[] = {
      {"case of a to z ignored", "hello World", "WORLD", "7-11"},
      {"one character at the end of the line", "hello World", "d", "11-11"},
      {"leftmost occurrence", "abcabc", "bc", "2-3"},
      {"a candidate that fails is left at its next column", "aab", "ab", "2-3"},
      {"a text ending in a space at the end of a line", "ab", "b ", ""},
      {"longer than the line", "abc", "abcd", ""},
      {"only a to z fold", "[x", "{x", ""},
      {"high bytes compare as they are", "caf\x82 CAF\x90", "caf\x90", "6-9"},
      {"spaces inside the text", "one two  three", "two  t", "5-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture f;
    f.setStore({"=", "", "-", "", c.line, "", "+"});
    // After a match, Esc is the last read and the moment before it still shows the prompt. Without
    // one, Esc only dismisses the box and the page is read once more, so the box is in the moment
    // before the last.
    runWithKeys(f, std::vector<int>{'F'} + typed(c.text) + std::vector<int>{kEnter, kEsc});
    const auto& m = f.console.moments;
    EXPECT_EQ(c.columns, highlighted(m.back(), 5));
    EXPECT_EQ(c.columns.empty(), showsNotFoundBox(m[m.size() - 2]));
  }
}

// The search folds case, but the highlight must change only the attribute: typing z finds Z, and
// the cell still holds Z. Lower-case f opens the prompt as F does.
TEST(Find, HighlightShowsTheStoredCase) {
  ViewerFixture f;
  f.setStore({"head", "xyZ"});
  runWithKeys(f, {'f', 'z', kEnter, kEsc});
  const KeyMoment& last = f.console.moments.back();
  EXPECT_EQ('Z', last.at(3, 2).ch);
  EXPECT_EQ(0x7F, last.at(3, 2).attr);
  EXPECT_EQ(0x07, last.at(2, 2).attr);
}

TEST(Find, EscEndsTheEntryAndSearchesLikeEnter) {
  ViewerFixture f;
  f.setStore({"head", "", "xx abc yy"});
  // The first Esc closes the entry and starts the search; the second is read by the page.
  runWithKeys(f, {'F', 'a', 'b', 'c', kEsc, kEsc});
  EXPECT_EQ(U"abc", f.run.viewer.findText);
  EXPECT_EQ("4-6", highlighted(f.console.moments.back(), 3));
}

TEST(Find, RepeatGoesOnAfterTheMatchAndThenReportsNotFound) {
  ViewerFixture f;
  f.setStore({"head", "aabab", "", "ab"});
  runWithKeys(f, {'F', 'a', 'b', kEnter, 'R', 'r', 'R', 'x', 'R', 'x', 'F', kEnter, kEsc});
  const auto& m = f.console.moments;
  // Moments: 0 page, 1-3 prompt, 4 after F, 5 after R, 6 after r, 7 box, 8 page,
  // 9 box again (no search), 10 page, 11 prompt again, 12 after its search.
  ASSERT_EQ(13u, m.size());
  EXPECT_EQ("2-3", highlighted(m[4], 2));
  EXPECT_EQ("4-5", highlighted(m[5], 2));
  EXPECT_EQ("1-2", highlighted(m[6], 4));
  EXPECT_TRUE(showsNotFoundBox(m[7]));
  EXPECT_FALSE(showsNotFoundBox(m[8]));
  EXPECT_TRUE(showsNotFoundBox(m[9]));
  // The prompt comes up with the last text in it, two characters and 28 underscores, so Enter
  // alone searches for it again.
  EXPECT_EQ("ab" + std::string(28, '_'), cellsText(m[11], 35, 13, 30));
  EXPECT_EQ("2-3", highlighted(m[12], 2));  // F searches from the top of the page again
}

// With nothing to repeat, R acts like F, and the following b and Enter go into the prompt.
TEST(Find, RepeatBeforeAnyFindOpensThePrompt) {
  ViewerFixture f;
  f.setStore({"head", "abc"});
  runWithKeys(f, {'R', 'b', kEnter, kEsc});
  const auto& m = f.console.moments;
  ASSERT_EQ(4u, m.size());
  EXPECT_EQ(" \xBA Enter text to find: ", cellsText(m[1], 12, 13, 23));
  EXPECT_EQ("2-2", highlighted(m[3], 2));
}

TEST(Find, SearchesFromTheTopOfThePageOnly) {
  std::vector<std::string> lines = numberedLines(100);
  lines[2] = "needle";
  ViewerFixture f;
  f.setStore(lines);
  runWithKeys(f, std::vector<int>{0, kPgDn, 'F'} + typed("needle") +
                     std::vector<int>{kEnter, 'x', 0, kHome, 'F', kEnter, kEsc});
  const auto& m = f.console.moments;
  EXPECT_TRUE(showsNotFoundBox(m[10]));
  EXPECT_EQ(" Ln 25-48   ", m[10].rows[24].substr(0, 12));
  const KeyMoment& last = m.back();
  EXPECT_EQ(" Ln 1-24    ", last.rows[24].substr(0, 12));
  EXPECT_EQ("1-6", highlighted(last, 3));
}

TEST(Find, AMatchOffThePageIsShownWithSevenLinesAbove) {
  struct Case {
    int lineCount;
    std::string indicator;
    int row;
  };
  const Case cases[] = {{100, " Ln 23-46   ", 8}, {35, " Ln 12-35   ", 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineCount);
    std::vector<std::string> lines = numberedLines(c.lineCount);
    lines[29] = "the match";
    ViewerFixture f;
    f.setStore(lines);
    runWithKeys(f, std::vector<int>{'F'} + typed("match") + std::vector<int>{kEnter, kEsc});
    const KeyMoment& last = f.console.moments.back();
    EXPECT_EQ(c.indicator, last.rows[24].substr(0, 12));
    EXPECT_EQ("5-9", highlighted(last, c.row));
    EXPECT_EQ("the match", last.rows[static_cast<std::size_t>(c.row - 1)]);
  }
}

// The box is three rows high and normally covers rows 11 to 13. At least one row stays free
// between it and the match: a match on row 10, 11 or 12 moves the box below, to start at match +
// 2, and one on row 13 or 14 moves it above, to start at match - 4. For row 13 that is rows 9 to
// 11, with row 12 free.
TEST(Find, NotFoundBoxKeepsClearOfTheLastMatch) {
  struct Case {
    int matchLine;  // with the page at lines 1-24 of a 25-row screen
    int boxRow;
  };
  const Case cases[] = {{3, 11}, {10, 12}, {11, 13}, {12, 14},
                        {13, 9}, {14, 10}, {15, 11}, {16, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matchLine);
    std::vector<std::string> lines = numberedLines(40);
    lines[static_cast<std::size_t>(c.matchLine - 1)] = "only here";
    ViewerFixture f;
    f.setStore(lines);
    runWithKeys(f,
                std::vector<int>{'F'} + typed("only") + std::vector<int>{kEnter, 'R', 'x', kEsc});
    const auto& m = f.console.moments;
    // The last moment awaits Esc, so the one before it awaits the x that dismisses the box.
    const KeyMoment& box = m[m.size() - 2];
    // Blank, corner, 27 bars, corner and blank make 31 columns, from 25 to 55.
    EXPECT_EQ(" \xC9" + repeated("\xCD", 27) + "\xBB ", cellsText(box, 25, c.boxRow, 31));
    EXPECT_EQ(" \xBA  Text to find not found.  \xBA ", cellsText(box, 25, c.boxRow + 1, 31));
    EXPECT_EQ(" \xC8" + repeated("\xCD", 27) + "\xBC ", cellsText(box, 25, c.boxRow + 2, 31));
    EXPECT_EQ(0x70, box.at(25, c.boxRow).attr);
    EXPECT_EQ(0x70, box.at(55, c.boxRow + 2).attr);
    EXPECT_EQ("1-4", highlighted(box, c.matchLine));
    EXPECT_EQ(80, box.cursorColumn);
    EXPECT_EQ(25, box.cursorRow);
    const KeyMoment& after = m.back();
    for (int row = c.boxRow; row <= c.boxRow + 2; ++row) {
      EXPECT_EQ(lines[static_cast<std::size_t>(row - 1)],
                after.rows[static_cast<std::size_t>(row - 1)]);
    }
  }
}

TEST(Find, AnExtendedKeyDismissesTheBoxWhole) {
  for (int scan : {kPgDn, kIns}) {
    SCOPED_TRACE(scan);
    ViewerFixture f;
    f.setStore(numberedLines(100));
    runWithKeys(f, {'F', 'z', kEnter, 0, scan, kEsc});
    const auto& m = f.console.moments;
    ASSERT_EQ(6u, m.size());  // page, prompt x2, box x2 (both codes), page
    EXPECT_FALSE(showsNotFoundBox(m[5]));
    EXPECT_EQ(" Ln 1-24    ", m[5].rows[24].substr(0, 12));
    EXPECT_EQ("line 11", m[5].rows[10]);
  }
}

TEST(Find, FieldEditing) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string text;
  };
  // The field holds 30 characters, so these are one short of full and exactly full. From a full
  // field, Left puts the cursor on position 30, where an inserted y pushes out the last x. From
  // 29, y fills the field and z is dropped.
  const std::string x29(29, 'x'), x30(30, 'x');
  const Case cases[] = {
      {"typing", typed("abc"), "abc"},
      {"insert at home", typed("abc") + std::vector<int>{0, kHome, 'X'}, "Xabc"},
      {"overwrite at home", typed("abc") + std::vector<int>{0, kHome, 0, kIns, 'X'}, "Xbc"},
      {"overwrite past the end appends", typed("ab") + std::vector<int>{0, kIns, 'c'}, "abc"},
      {"backspace", typed("abc") + std::vector<int>{0, kLeft, kBackspace}, "ac"},
      {"backspace at the start", typed("abc") + std::vector<int>{0, kHome, kBackspace}, "abc"},
      {"delete", typed("abc") + std::vector<int>{0, kHome, 0, kDel}, "bc"},
      {"delete past the end", typed("abc") + std::vector<int>{0, kEnd, 0, kDel}, "abc"},
      {"right stops after the text",
       typed("abc") + std::vector<int>{0, kHome, 0, kRight, 0, kRight, 0, kRight, 0, kRight, 'd'},
       "abcd"},
      {"left stops at the start", typed("bc") + std::vector<int>{0, kLeft, 0, kLeft, 0, kLeft, 'a'},
       "abc"},
      {"empty again", typed("ab") + std::vector<int>{kBackspace, kBackspace, kBackspace, 'z'}, "z"},
      {"tab and other keys change nothing", typed("ab") + std::vector<int>{9, 0, 0x3B, 'c'}, "abc"},
      {"thirty-first character ignored", typed(x30 + "y"), x30},
      {"insert into a full field drops the last", typed(x30) + std::vector<int>{0, kHome, 'y'},
       "y" + x29},
      {"insert at the thirtieth position of a full field replaces it",
       typed(x30) + std::vector<int>{0, kLeft, 'y'}, x29 + "y"},
      {"overwrite at the thirtieth position", typed(x29) + std::vector<int>{0, kIns, 'y', 'z'},
       x29 + "y"},
      {"control characters are entered", std::vector<int>{1, 10, 7}, "\x01\x0a\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture f;
    f.setStore(numberedLines(30));
    runWithKeys(f, std::vector<int>{'F'} + c.keys + std::vector<int>{kEnter});
    // Widening each char gives the right code point only below 0x80, so the texts in the table
    // have to stay ASCII.
    EXPECT_EQ(std::u32string(c.text.begin(), c.text.end()), f.run.viewer.findText);
  }
}

TEST(Find, FieldShowsTheTextAndTheCursorFollowsIt) {
  ViewerFixture f;
  f.setStore(numberedLines(30));
  runWithKeys(f,
              std::vector<int>{'F'} + typed(std::string(30, 'q') + "w") + std::vector<int>{kEnter});
  const auto& m = f.console.moments;
  const KeyMoment& full = m[31];  // waiting for the 31st character
  EXPECT_EQ(std::string(30, 'q') + " \xBA ", cellsText(full, 35, 13, 33));
  // The field starts at column 35, so after 30 characters the cursor stands at 35 + 30 = 65, on
  // the blank behind the field.
  EXPECT_EQ(65, full.cursorColumn);
  EXPECT_EQ(13, full.cursorRow);
  EXPECT_EQ(65, m[32].cursorColumn);  // the 31st was ignored

  ViewerFixture g;
  g.setStore(numberedLines(30));
  runWithKeys(g, {'F', 'a', 'b', 'c', 0, kLeft, 'X', 1, 10, 7, kEnter});
  const auto& n = g.console.moments;
  // Three letters bring the cursor to column 38 and Left takes it back to 37, where the X will be
  // inserted.
  EXPECT_EQ(37, n[6].cursorColumn);  // after "ab", Left, X: before the c
  // The literal is split before the c because a hex escape takes in every hex digit that follows.
  // Seven characters and 23 underscores fill the 30 columns.
  EXPECT_EQ(
      "abX\x01\x0a\x07"
      "c" +
          std::string(23, '_'),
      cellsText(n[10], 35, 13, 30));
  // Column 40 holds the code 7 in the box's own attribute, and the line feed before it has not
  // moved the cursor off row 13: control codes are drawn, not acted on.
  EXPECT_EQ(0x70, n[10].at(40, 13).attr);
  EXPECT_EQ(13, n[10].cursorRow);
}

// The field starts in insert mode, and three presses of Ins leave it in overwrite mode, which
// outlasts the prompt: the second one opens with the same cursor shape, and insertMode is false at
// the end.
TEST(Find, InsTogglesTheCursorShapeAndTheModeCarriesOver) {
  ViewerFixture f;
  f.setStore(numberedLines(30));
  runWithKeys(f, {'F', 0, kIns, 'a', 0, kIns, 0, kIns, kEnter, 'x', 'F', kEnter, 'x', kEsc});
  const auto& m = f.console.moments;
  // Each extended key is two reads: 0, then its scan code.
  EXPECT_EQ(0x0D0E, m[1].cursorShape);
  EXPECT_EQ(0x0010, m[3].cursorShape);
  EXPECT_EQ(0x0D0E, m[6].cursorShape);
  EXPECT_EQ(0x0010, m[8].cursorShape);
  EXPECT_TRUE(m[9].cursorShape & kCursorOffBit);  // the not-found box for "a"
  EXPECT_EQ(0x0010, m[11].cursorShape);           // the next prompt opens in overwrite mode
  EXPECT_FALSE(f.run.viewer.insertMode);
}

TEST(Find, LeavesTheStoreAsItWas) {
  ViewerFixture f;
  f.setStore({"head", "abcab", "xyz", "", "ab"});
  const ViewerLines before = f.run.viewer.lines;
  runWithKeys(f, {'F', 'a', 'b', kEnter, 'R', 'R', 'R', 'x', 'F', 'q', kEnter, 'x', kEsc});
  for (int line = 1; line <= 701; ++line) {
    EXPECT_EQ(before[line].text(), f.run.viewer.lines[line].text()) << line;
  }
}

}  // namespace
}  // namespace gifscrib::test
