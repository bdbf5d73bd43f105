// How store lines stand on a window's rows. From 80 columns up each store line is one row,
// as the viewer was made for; a narrower window wraps each line at its width, so that no
// column of the text is out of sight.
#pragma once
#include <vector>

#include "run/viewer_records.h"

namespace gifscrib {

// One row of the page: cells [first, first + count) of store line `line` (first 0-based).
struct PageRow {
  int line = 0;
  int first = 0;
  int count = 0;
  bool operator==(const PageRow&) const = default;
};

// The rows one store line takes at a window `columns` wide. From kLineWidth columns up:
// the whole line on one row. Below: its cells up to the last one that is not blank, cut
// into rows of at most `columns` cells, a two-column character never split; a blank line
// still takes one row.
std::vector<PageRow> rowsOfLine(const ViewerLine& text, int line, int columns);

// The rows of store lines 1 to lineCount, in order.
std::vector<PageRow> pageRows(const ViewerLines& lines, int lineCount, int columns);

}  // namespace gifscrib
