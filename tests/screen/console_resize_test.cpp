// A console taking a new window size the way a terminal does.
#include <gtest/gtest.h>

#include "screen/console_memory.h"

namespace gifscrib {
namespace {

// Rows count from 1. rowText leaves off trailing blanks, so a row nothing was written to compares
// equal to an empty string.
std::vector<std::string> rowsOf(const Console& con) {
  std::vector<std::string> rows;
  for (int r = 1; r <= con.rows(); ++r) rows.push_back(con.rowText(r));
  return rows;
}

TEST(ConsoleResize, RowsAreKeptFromTheCursorRowUpward) {
  struct Case {
    const char* name;
    int columns, rows;
    std::vector<std::string> shown;
    int cursorColumn, cursorRow;
    std::vector<std::string> scrolled;  // rows that left at the top
  };
  // clang-format off
  const Case cases[] = {
      {"taller and wider: blank rows at the bottom", 12, 6,
       {"one", "two", "three", "four", "", ""}, 5, 4, {}},
      {"shorter to the cursor row: the rows below it go", 10, 4,
       {"one", "two", "three", "four"}, 5, 4, {}},
      {"shorter than the cursor row: rows above it leave at the top", 10, 2,
       {"three", "four"}, 5, 2, {"one", "two"}},
      {"narrower: rows are cut", 3, 5, {"one", "two", "thr", "fou", ""}, 3, 4, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole con(10, 5);
    con.write("one\r\ntwo\r\nthree\r\nfour");  // the cursor after "four", on row 4
    // In the third case the cursor is on row 4 and two rows remain, so 4 - 2 = 2 rows leave at the
    // top and the cursor lands on row 2. In the last case its column 5 is cut to 3.
    con.resize(c.columns, c.rows);
    EXPECT_EQ(c.shown, rowsOf(con));
    EXPECT_EQ(c.cursorColumn, con.cursorColumn());
    EXPECT_EQ(c.cursorRow, con.cursorRow());
    EXPECT_EQ(static_cast<long long>(c.scrolled.size()), con.rowsDroppedByResize());
    std::vector<std::string> scrolled;
    for (const auto& row : con.scrolledRows()) scrolled.push_back(con.cellsAsUtf8(row));
    EXPECT_EQ(c.scrolled, scrolled);
  }
}

TEST(ConsoleResize, AWideCharacterCutByTheNewEdgeGoes) {
  MemoryConsole con(10, 2);
  con.setCursor(4, 1);
  // Two columns wide, so written at column 4 it fills columns 4 and 5.
  const Cell wide{'?', 0x07, con.glyphs().intern("\xe6\xbc\xa2", 2)};
  con.writeGlyph(wide);
  con.resize(4, 2);
  EXPECT_EQ("", con.rowGlyphs(1));
  // Widening again must not bring back a character that was dropped when column 5 went.
  con.resize(5, 2);
  EXPECT_EQ("", con.rowGlyphs(1));
}

TEST(ConsoleResize, TheHandlerRedrawsAfterTheNewSize) {
  MemoryConsole con(10, 5);
  int seenRows = 0;
  // The handler reads the size from the console itself, so it sees 8 only if the resize is
  // complete before the call.
  con.setResizeHandler([&] { seenRows = con.rows(); });
  con.resize(10, 8);
  EXPECT_EQ(8, seenRows);
  // An empty handler stops the calls: seenRows stays 8 though the console now has 3 rows.
  con.setResizeHandler({});
  con.resize(10, 3);
  EXPECT_EQ(8, seenRows);
}

}  // namespace
}  // namespace gifscrib
