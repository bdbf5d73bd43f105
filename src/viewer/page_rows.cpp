/*
 * Turns store lines into the list of rows that a window of a given width shows: pageRows joins the
 * results of rowsOfLine in order, so the list is sorted by line and then by first cell.
 */
#include "viewer/page_rows.h"

#include <algorithm>

#include "screen/glyph_pool.h"

namespace gifscrib {

std::vector<PageRow> rowsOfLine(const ViewerLine& text, int line, int columns) {
  const int length = text.length;
  if (columns >= kLineWidth) return {PageRow{line, 0, length}};
  const auto blank = [&text](int k) {
    return text.chars[static_cast<std::size_t>(k)] == ' ' &&
           text.glyphs[static_cast<std::size_t>(k)] == kNoGlyph;
  };
  int used = length;
  while (used > 0 && blank(used - 1)) --used;
  const int width = std::max(columns, 2);  // room for a two-column character
  std::vector<PageRow> rows;
  int first = 0;
  // The body runs once even for a blank line, which gives one row of count 0.
  do {
    int count = std::min(width, used - first);
    // A row must not end on the left half of a two-column character.
    const int next = first + count;
    // At 30 columns, 75 used cells give counts 30, 30 and 15; a right half at cell 30 cuts the
    // first to 29. The least width of 2 keeps the count above 0, so the loop moves on.
    if (next < used && text.glyphs[static_cast<std::size_t>(next)] == kWideTail) --count;
    rows.push_back(PageRow{line, first, count});
    first += count;
  } while (first < used);
  return rows;
}

std::vector<PageRow> pageRows(const ViewerLines& lines, int lineCount, int columns) {
  std::vector<PageRow> rows;
  rows.reserve(static_cast<std::size_t>(std::max(lineCount, 0)));
  for (int line = 1; line <= lineCount; ++line) {
    const std::vector<PageRow> more =
        rowsOfLine(lines[static_cast<std::size_t>(line)], line, columns);
    rows.insert(rows.end(), more.begin(), more.end());
  }
  return rows;
}

}  // namespace gifscrib
