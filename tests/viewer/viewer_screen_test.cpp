/*
 * Drives runViewer with scripted keys on a memory console and checks what the screen showed at
 * each key read. A test fills the line store and queues its keys; once the viewer has returned, it
 * looks into the moments that WatchedConsole recorded, one for each readKey call. An extended key
 * takes two reads, 0 and then a second code, so a moment's index counts reads and not key presses.
 * The cases cover paging and its limits, finding, windows narrower or wider than eighty columns, a
 * resize, and giving the screen back on leaving.
 */
#include "viewer/viewer_screen.h"

#include <gtest/gtest.h>

#include "viewer/viewer_fixture.h"

namespace gifscrib::test {
namespace {

constexpr int kUp = 0x48, kDown = 0x50, kPgUp = 0x49, kPgDn = 0x51, kHome = 0x47, kEnd = 0x4F;

// All keys are queued before the viewer starts, so a test cannot react to the screen while it
// runs. Moment i is recorded before key i is handed over: the effect of a key shows in the moment
// after it.
void runWithKeys(ViewerFixture& f, const std::vector<int>& keys) {
  for (int k : keys) f.console.pushKeys({k});
  runViewer(f.run);
}

// The first twelve characters of the bottom row, wide enough for the longest range used here, " Ln
// 77-100  ". The blanks after a shorter range are part of the comparison, so digits left over from
// a longer range would be noticed. `rows` must be the window's height, since the status row is its
// last one.
std::string indicator(const KeyMoment& m, int rows = 25) {
  return m.rows[static_cast<std::size_t>(rows - 1)].substr(0, 12);
}

const std::string kStatusRow =
    " Ln 1-24     \x18 \x19 PgUp PgDn Home End   Find text  Repeat find               Quit";

TEST(RunViewer, FirstPageAndStatusRow) {
  ViewerFixture f;
  f.setStore(numberedLines(100));
  runWithKeys(f, {27});
  const KeyMoment& m = f.console.moments.at(0);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ("line " + std::to_string(row), m.rows[row - 1]);
  EXPECT_EQ(kStatusRow, m.rows[24]);
  for (int column = 1; column <= 80; ++column) {
    SCOPED_TRACE(column);
    // Columns 39, 50 and 76 hold the F of Find, the R of Repeat and the Q of Quit, the letters
    // that stand out from the rest of the bar.
    const bool key = column == 39 || column == 50 || column == 76;
    EXPECT_EQ(key ? 0x7F : 0x70, m.at(column, 25).attr);
    EXPECT_EQ(0x07, m.at(column, 24).attr);
  }
  EXPECT_EQ(80, m.cursorColumn);
  EXPECT_EQ(25, m.cursorRow);
  EXPECT_TRUE(m.cursorShape & kCursorOffBit);
}

TEST(RunViewer, ShortTextClearsTheRowsBelowItAndDoesNotScroll) {
  ViewerFixture f;
  // Old text on every row the page can use: the empty rows 16 to 24 checked below show that the
  // viewer clears what its 15 lines do not cover.
  for (int row = 1; row <= 24; ++row) f.console.writeLine(std::string(79, 'X'));
  f.setStore(numberedLines(15));
  runWithKeys(f, {0, kDown, 0, kPgDn, 0, kEnd, 27});
  const auto& moments = f.console.moments;
  ASSERT_EQ(7u, moments.size());
  EXPECT_EQ("line 15", moments[0].rows[14]);
  for (int row = 16; row <= 24; ++row) EXPECT_EQ("", moments[0].rows[row - 1]) << row;
  EXPECT_EQ(" Ln 1-15    ", indicator(moments[0]));
  // Equal change counts at all seven reads mean that nothing was written to the console after the
  // first page, not even the same text again.
  for (const KeyMoment& m : moments) EXPECT_EQ(moments[0].changes, m.changes);
}

TEST(RunViewer, PageKeysAndTheirClamps) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string indicator;
  };
  // With 100 lines and 24 text rows the last possible top line is 100 - 24 + 1 = 77. Page down
  // moves the top 1, 25, 49, 73 and then stops at 77 instead of 97; from the end, page up goes 77,
  // 53, 29, 5 and then stops at 1.
  const Case cases[] = {
      {"first page", {}, " Ln 1-24    "},
      {"down", {0, kDown}, " Ln 2-25    "},
      {"down then up", {0, kDown, 0, kUp}, " Ln 1-24    "},
      {"page down", {0, kPgDn}, " Ln 25-48   "},
      {"page down three times", {0, kPgDn, 0, kPgDn, 0, kPgDn}, " Ln 73-96   "},
      {"page down stops at the last line",
       {0, kPgDn, 0, kPgDn, 0, kPgDn, 0, kPgDn},
       " Ln 77-100  "},
      {"end", {0, kEnd}, " Ln 77-100  "},
      {"end then up", {0, kEnd, 0, kUp}, " Ln 76-99   "},
      {"end then page up", {0, kEnd, 0, kPgUp}, " Ln 53-76   "},
      {"page up stops at the first line",
       {0, kEnd, 0, kPgUp, 0, kPgUp, 0, kPgUp, 0, kPgUp},
       " Ln 1-24    "},
      {"page down then up", {0, kPgDn, 0, kUp}, " Ln 24-47   "},
      {"home", {0, kEnd, 0, kHome}, " Ln 1-24    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture f;
    f.setStore(numberedLines(100));
    std::vector<int> keys = c.keys;
    keys.push_back(27);
    runWithKeys(f, keys);
    const KeyMoment& last = f.console.moments.back();
    EXPECT_EQ(c.indicator, indicator(last));
    // stoi stops at the hyphen, so "77-100" gives 77. The rows are then checked against that
    // number, which ties the indicator to the text really shown.
    const int top = std::stoi(c.indicator.substr(4));
    EXPECT_EQ("line " + std::to_string(top), last.rows[0]);
    EXPECT_EQ("line " + std::to_string(top + 23), last.rows[23]);
  }
}

TEST(RunViewer, AKeyThatDoesNothingRedrawsNothing) {
  ViewerFixture f;
  f.setStore(numberedLines(100));
  // First page: Up, PgUp, Home; keys outside the table; then End and, on the last page,
  // Down, PgDn and End.
  runWithKeys(f,
              {0, kUp, 0, kPgUp, 0, kHome, 'x', 0, 0x3B, 0, kEnd, 0, kDown, 0, kPgDn, 0, kEnd, 27});
  const auto& m = f.console.moments;
  ASSERT_EQ(18u, m.size());
  // Reads 0 to 8 take the keys that must do nothing. Reads 9 and 10 take the two codes of End, so
  // moment 9 still shows the first page and moment 11 is the first one after the redraw.
  for (std::size_t i = 1; i < 10; ++i) EXPECT_EQ(m[0].changes, m[i].changes) << i;
  EXPECT_LT(m[9].changes, m[11].changes);  // End redrew
  for (std::size_t i = 12; i < 18; ++i) EXPECT_EQ(m[11].changes, m[i].changes) << i;
}

TEST(RunViewer, LeavesOnQAndEscButNotOnPageDown) {
  const std::vector<std::vector<int>> leaving = {{'Q'}, {'q'}, {27}};
  for (const auto& keys : leaving) {
    SCOPED_TRACE(keys[0]);
    ViewerFixture f;
    f.setStore(numberedLines(100));
    // The extra Q must stay in the queue: one read and a key still waiting show that the first key
    // alone ended the viewer.
    runWithKeys(f, {keys[0], 'Q'});
    EXPECT_EQ(1u, f.console.moments.size());
    EXPECT_TRUE(f.console.keyWaiting());
  }
  ViewerFixture f;
  f.setStore(numberedLines(100));
  runWithKeys(f, {0, kPgDn, 'Q'});  // PgDn's second code is the code of Q
  ASSERT_EQ(3u, f.console.moments.size());
  EXPECT_EQ(" Ln 25-48   ", indicator(f.console.moments[2]));
}

TEST(RunViewer, GivesBackTheScreenTheCursorAndItsShape) {
  ViewerFixture f;
  f.console.setAttribute(0x1E);
  f.console.writeLine("earlier output");
  f.console.setAttribute(0x07);
  f.console.writeLine("Completed viewing comment.");
  f.console.setCursorShape(0x0607);
  // Taken before the viewer runs, with two attributes on the screen, so the comparison afterwards
  // covers colours as well as characters. Two lines were written, which leaves the cursor at
  // column 1 of row 3, the place expected at the end.
  const std::vector<Cell> before(f.console.cells().begin(), f.console.cells().end());
  f.setStore(numberedLines(40));
  runWithKeys(f, {0, kPgDn, 'F', 'l', 13, 27});
  EXPECT_TRUE(f.console.moments.at(0).cursorShape & kCursorOffBit);
  EXPECT_EQ(before, std::vector<Cell>(f.console.cells().begin(), f.console.cells().end()));
  EXPECT_EQ(1, f.console.cursorColumn());
  EXPECT_EQ(3, f.console.cursorRow());
  EXPECT_EQ(0x0607, f.console.cursorShape());
}

TEST(RunViewer, WideTerminalShowsStoreLinesInTheFirstEightyColumns) {
  ViewerFixture f(100, 30);
  for (int row = 1; row <= 30; ++row) {
    f.console.setCursor(1, row);
    // The X characters reach column 99, beyond the 80 columns of a store line. Any of them left to
    // the right of the text would show up in rowText, so the rows compared below also prove the
    // clearing.
    f.console.write(std::string(99, 'X'));
  }
  f.setStore({std::string(80, 'a'), "b"});
  f.run.viewer.lines[2].length = 79;  // a short line, like the limit note
  // setStore counted two lines. Raising the count to 40 makes the text longer than the 29 rows, so
  // the indicator reads 1-29 and the rows from the third on show blank store lines.
  f.run.viewer.viewerLineCount = 40;
  runWithKeys(f, {27});
  const KeyMoment& m = f.console.moments.at(0);
  EXPECT_EQ(std::string(80, 'a'), m.rows[0]);
  EXPECT_EQ("b", m.rows[1]);
  EXPECT_EQ("", m.rows[28]);
  EXPECT_EQ(" Ln 1-29     \x18 \x19 PgUp PgDn Home End   Find text  Repeat find               Quit",
            m.rows[29]);
  // The third argument is the window's width; with the default of 80 the index would land in
  // another row.
  EXPECT_EQ(0x70, m.at(100, 30, 100).attr);
  EXPECT_EQ(100, m.cursorColumn);
  EXPECT_EQ(30, m.cursorRow);
}

// 50 lines of 63 characters, "a" 59 times, the line's last digit, "tail": two rows each
// in a window of 60 columns.
std::vector<std::string> longLines() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 50; ++i)
    lines.push_back(std::string(59, 'a') + std::to_string(i % 10) + "tail");
  return lines;
}

TEST(RunViewer, NarrowWindowWrapsEachLineAtItsWidth) {
  ViewerFixture f(60, 20);
  const std::vector<std::string> lines = longLines();
  f.setStore(lines);
  runWithKeys(f, {0, kDown, 0, kPgDn, 0, kEnd, 27});
  const auto& m = f.console.moments;
  ASSERT_EQ(7u, m.size());
  for (int row = 1; row <= 19; ++row) {
    SCOPED_TRACE(row);
    const std::string& line = lines[static_cast<std::size_t>((row - 1) / 2)];
    EXPECT_EQ(row % 2 == 1 ? line.substr(0, 60) : "tail", m[0].rows[row - 1]);
  }
  EXPECT_EQ(kStatusRow.substr(0, 60).replace(4, 4, "1-10"), m[0].rows[19]);
  // Down: one row, the rest of line 1 at the top.
  EXPECT_EQ("tail", m[2].rows[0]);
  EXPECT_EQ(lines[1].substr(0, 60), m[2].rows[1]);
  EXPECT_EQ(" Ln 1-10    ", indicator(m[2], 20));
  // Page down: 19 rows on.
  EXPECT_EQ(lines[10].substr(0, 60), m[4].rows[0]);
  EXPECT_EQ(" Ln 11-20   ", indicator(m[4], 20));
  // End: the last row, line 50's tail, at the bottom.
  EXPECT_EQ("tail", m[6].rows[18]);
  EXPECT_EQ(" Ln 41-50   ", indicator(m[6], 20));
}

TEST(RunViewer, PagerKeysBesideTheViewersOwn) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string indicator;
  };
  const Case cases[] = {
      {"space pages down", {' '}, " Ln 25-48   "},
      {"b pages up", {' ', ' ', 'b'}, " Ln 25-48   "},
      {"B pages up", {' ', 'B'}, " Ln 1-24    "},
      {"j moves down a line", {'j', 'J'}, " Ln 3-26    "},
      {"k moves up a line", {' ', 'k', 'K'}, " Ln 23-46   "},
      {"k on the first page does nothing", {'k'}, " Ln 1-24    "},
      {"space on the last page does nothing", {0, kEnd, ' '}, " Ln 77-100  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture f;
    f.setStore(numberedLines(100));
    std::vector<int> keys = c.keys;
    keys.push_back(27);
    runWithKeys(f, keys);
    EXPECT_EQ(c.indicator, indicator(f.console.moments.back()));
  }
}

TEST(RunViewer, SlashFindsAndNRepeats) {
  ViewerFixture f;
  std::vector<std::string> lines = numberedLines(100);
  lines[39] = "a needle here";
  lines[79] = "another needle";
  f.setStore(lines);
  // Eleven keys for twelve expected reads: the not-found box takes the Esc, and the viewer's last
  // read comes with the queue empty.
  runWithKeys(f, {'/', 'n', 'e', 'e', 'd', 'l', 'e', 13, 'n', 'N', 27});
  const auto& m = f.console.moments;
  // The prompt took its keys; after Enter the first match, after n the second, after N
  // the not-found box (which then takes a key of its own).
  ASSERT_EQ(12u, m.size());
  EXPECT_NE(std::string::npos, m[1].rows[12].find("Enter text to find:"));
  EXPECT_EQ(" Ln 33-56   ", indicator(m[8]));
  EXPECT_EQ(0x7F, m[8].at(3, 8).attr);  // "needle" on line 40, row 8
  EXPECT_EQ(" Ln 73-96   ", indicator(m[9]));
  EXPECT_NE(std::string::npos, m[10].rows[11].find("Text to find not found."));
}

TEST(RunViewer, NarrowWindowHighlightsAMatchOnEitherRowOfItsLine) {
  ViewerFixture f(60, 20);
  std::vector<std::string> lines = longLines();
  lines[0] = std::string(57, '.') + "needle" + std::string(10, '.');  // columns 58-63
  lines[2] = std::string(62, '.') + "pin";                            // columns 63-65
  f.setStore(lines);
  std::vector<int> keys = {'F', 'n', 'e', 'e', 'd', 'l', 'e', 13, 'F'};
  // One Del for each letter of "needle" clears the earlier search text before "pin" is typed. Each
  // Del is two reads, like the other extended keys.
  for (int k = 0; k < 6; ++k) keys.insert(keys.end(), {0, 0x53});  // Del
  keys.insert(keys.end(), {'p', 'i', 'n', 13, 27});
  runWithKeys(f, keys);
  const auto& m = f.console.moments;
  // Read 8 is the second F, after the first search has finished. The match is cut by the row's
  // end: columns 58 to 60 are on row 1 and columns 61 to 63 become columns 1 to 3 of row 2.
  const KeyMoment& needle = m.at(8);
  for (int column = 1; column <= 60; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(column >= 58 ? 0x7F : 0x07, needle.at(column, 1, 60).attr);
    EXPECT_EQ(column <= 3 ? 0x7F : 0x07, needle.at(column, 2, 60).attr);
  }
  const KeyMoment& pin = m.back();
  EXPECT_EQ("..pin", pin.rows[5]);
  EXPECT_EQ(0x07, pin.at(2, 6, 60).attr);
  for (int column = 3; column <= 5; ++column) EXPECT_EQ(0x7F, pin.at(column, 6, 60).attr);
}

TEST(RunViewer, NarrowWindowKeepsTheFindPromptInSight) {
  ViewerFixture f(60, 20);
  f.setStore(longLines());
  runWithKeys(f, {'F', 'x', 27, 27});
  const KeyMoment& prompt = f.console.moments.at(1);  // the box drawn, waiting for "x"
  // Row 10 is the rest of line 5, row 11 line 6's first part: the box covers columns 5-60.
  EXPECT_EQ("tail \xC9" + std::string(52, '\xCD') + "\xBB", prompt.rows[9]);
  // Column 5 is the box's blank margin and column 6 its frame; the label fills columns 8 to 27, so
  // the input field and the cursor begin at column 28.
  EXPECT_EQ(" \xBA Enter text to find: " + std::string(30, '_') + " \xBA",
            prompt.rows[10].substr(4));
  EXPECT_EQ(28, prompt.cursorColumn);
  EXPECT_EQ(11, prompt.cursorRow);
}

// A console whose window takes a new size just before a given key read.
class ResizingConsole : public WatchedConsole {
 public:
  ResizingConsole(int columns, int rows, std::size_t atRead, int newColumns, int newRows)
      : WatchedConsole(columns, rows),
        atRead_(atRead),
        newColumns_(newColumns),
        newRows_(newRows) {}
  int readKey() override {
    // Reads are counted from 1. The resize comes before the base class takes its picture, so the
    // moment of that read already has the new size.
    if (++reads_ == atRead_) resize(newColumns_, newRows_);
    return WatchedConsole::readKey();
  }

 private:
  std::size_t reads_ = 0;
  std::size_t atRead_;
  int newColumns_;
  int newRows_;
};

TEST(RunViewer, AResizeRewrapsThePageFromTheSameLine) {
  struct Case {
    const char* name;
    int columns, newColumns;
    std::vector<std::string> top;  // the first rows after the resize
    std::string indicator;
  };
  const std::vector<std::string> lines = longLines();
  const Case cases[] = {
      {"eighty to sixty",
       80,
       60,
       {lines[4].substr(0, 60), "tail", lines[5].substr(0, 60)},
       " Ln 5-14    "},
      {"sixty to eighty", 60, 80, {lines[4], lines[5]}, " Ln 5-23    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Four lines down at the first width (eight rows at sixty columns), then the resize
    // just before the last key, Esc, is read.
    const std::vector<int> keys(c.columns == 80 ? 4 : 8, 'j');
    ResizingConsole console(c.columns, 20, keys.size() + 1, c.newColumns, 20);
    // The name needs its namespace here: a test body is a member of a class derived from
    // testing::Test, whose own member Run would be found first.
    gifscrib::Run run{console, {}};
    fillStore(run);
    for (std::size_t i = 0; i < lines.size(); ++i)
      setStoreLine(run, static_cast<int>(i) + 1, lines[i]);
    run.viewer.viewerLineCount = static_cast<int>(lines.size());
    for (int k : keys) console.pushKeys({k});
    console.pushKeys({27});
    runViewer(run);
    ASSERT_GE(console.moments.size(), 3u);
    const KeyMoment& after = console.moments.back();
    for (std::size_t k = 0; k < c.top.size(); ++k) EXPECT_EQ(c.top[k], after.rows[k]) << k;
    EXPECT_EQ(c.indicator, after.rows[19].substr(0, 12));
  }
}

}  // namespace
}  // namespace gifscrib::test
