/*
 * Checks how stored 80-cell lines are cut into screen rows for a given window width. Tests write
 * lines into the store and compare the result with triples of line number, 0-based first cell and
 * cell count. At 80 columns or more a line is one full row; below that it wraps and its trailing
 * blanks are dropped.
 */
#include "viewer/page_rows.h"

#include <gtest/gtest.h>

#include "viewer/viewer_fixture.h"

namespace gifscrib::test {
namespace {

struct RowsCase {
  const char* name;
  std::string text;
  int columns;
  std::vector<PageRow> rows;
};

TEST(PageRows, EachLineWrapsAtTheWindowsWidthBelowEightyColumns) {
  // A blank line still yields one row, of length 0, so it keeps its place on the page.
  const RowsCase cases[] = {
      {"eighty columns: the whole line", std::string(80, 'a'), 80, {{1, 0, 80}}},
      {"wider: the whole line", "short", 132, {{1, 0, 80}}},
      {"sixty: eighty characters take two rows",
       std::string(80, 'a'),
       60,
       {{1, 0, 60}, {1, 60, 20}}},
      {"sixty: trailing blanks take no row", std::string(60, 'a'), 60, {{1, 0, 60}}},
      {"sixty: a short line is one row", "short", 60, {{1, 0, 5}}},
      {"a blank line is one empty row", "", 60, {{1, 0, 0}}},
      {"thirty: three rows", std::string(61, 'b'), 30, {{1, 0, 30}, {1, 30, 30}, {1, 60, 1}}},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture f;
    setStoreLine(f.run, 1, c.text);
    EXPECT_EQ(c.rows, rowsOfLine(f.run.viewer.lines[1], 1, c.columns));
  }
}

TEST(PageRows, ATwoColumnCharacterIsNeverSplit) {
  ViewerFixture f;
  ViewerLine& line = f.run.viewer.lines[1];
  setStoreLine(f.run, 1, std::string(80, 'a'));
  // A wide character on columns 60 and 61: the first row ends before it.
  const GlyphId wide = f.console.glyphs().intern("\xE7\x8C\xAB", 2);
  // Cells 59 and 60 are columns 60 and 61. A cut after 60 cells would part the character from its
  // tail, so the first row takes 59 cells and the second the other 21.
  line.glyphs[59] = wide;
  line.glyphs[60] = kWideTail;
  EXPECT_EQ((std::vector<PageRow>{{1, 0, 59}, {1, 59, 21}}), rowsOfLine(line, 1, 60));
}

TEST(PageRows, TheStoresLinesInOrder) {
  ViewerFixture f;
  f.setStore({std::string(70, 'a'), "b", std::string(65, 'c')});
  EXPECT_EQ((std::vector<PageRow>{{1, 0, 60}, {1, 60, 10}, {2, 0, 1}, {3, 0, 60}, {3, 60, 5}}),
            pageRows(f.run.viewer.lines, 3, 60));
  EXPECT_EQ(3u, pageRows(f.run.viewer.lines, 3, 80).size());
}

}  // namespace
}  // namespace gifscrib::test
