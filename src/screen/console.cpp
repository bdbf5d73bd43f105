/*
 * Keeps a text screen as a grid of cells inside a larger store, with a 1-based cursor and a
 * current attribute. Streamed output wraps and scrolls, while placed output is clipped to its row.
 * Both first blank the outer half of a two-column character they would cut, then report the cells
 * through cellsWritten and finish with changed. Rows pushed out at the top, by scrolling or by a
 * smaller size, are handed to scrolledOff before their cells are lost.
 */
#include "screen/console.h"

#include <algorithm>

#include "screen/cp437.h"

namespace gifscrib {

Console::Console(int columns, int rows) : columns_(columns), rows_(rows) {
  adoptGrid(std::vector<Cell>(static_cast<std::size_t>(columns * rows)));
}

// Takes a grid without spare rows and appends them. columns_ must already hold the new width,
// because the spare space is computed from it.
void Console::adoptGrid(std::vector<Cell> cells) {
  cells.resize(cells.size() + static_cast<std::size_t>(kSpareRows * columns_));
  store_ = std::move(cells);
  top_ = 0;
}

namespace {

// Must agree with the cases in write: a byte listed here but not handled there would make placeRun
// return 0, and write would never get past it.
bool isControl(std::uint8_t byte) { return byte == 7 || byte == 10 || byte == 13; }

}  // namespace

void Console::write(std::string_view bytes) {
  std::size_t k = 0;
  while (k < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[k]);
    switch (byte) {
      case 7: bell(); break;
      case 13: column_ = 1; break;
      case 10: advanceRow(); break;
      // One less than the run's length, as the ++k below counts its last byte.
      default: k += placeRun(bytes.substr(k)) - 1; break;
    }
    ++k;
  }
  changed();
}

// The bytes up to the first control byte or the end of the row, placed side by side;
// the same cells as placing them one at a time, since only the run's two ends can cut a
// two-column glyph in half.
std::size_t Console::placeRun(std::string_view bytes) {
  std::size_t count = 0;
  // At column 78 of 80 the room is 3: columns 78, 79 and 80.
  const auto room = static_cast<std::size_t>(columns_ - column_ + 1);
  while (count < bytes.size() && count < room &&
         !isControl(static_cast<std::uint8_t>(bytes[count]))) {
    ++count;
  }
  const int last = column_ + static_cast<int>(count) - 1;
  // Has to come before the cells are overwritten, since it finds a cut pair by the tail still
  // standing in the grid.
  splitWidePairs(column_, last, row_);
  Cell* cell = &at(column_, row_);
  for (std::size_t i = 0; i < count; ++i) {
    cell[i] = Cell{static_cast<std::uint8_t>(bytes[i]), attr_};
  }
  // Reported before the wrap: advanceRow may scroll, and the same index would then mean another
  // row.
  cellsWritten(index(column_, row_), count);
  column_ = last + 1;
  // The wrap happens at once, not at the next character: 80 bytes on an 80-column row leave the
  // cursor at column 1 of the next row, and a line end after them moves down once more.
  if (column_ > columns_) {
    column_ = 1;
    advanceRow();
  }
  return count;
}

void Console::writeChar(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  write(std::string_view(&c, 1));
}

void Console::writeGlyph(const Cell& glyph) {
  const int width = glyphs_.width(glyph.glyph);
  // A two-column glyph never straddles rows: at the last column it moves to the next row and
  // leaves that column's cell as it was.
  if (width == 2 && column_ == columns_) {
    column_ = 1;
    advanceRow();
  }
  splitWidePairs(column_, column_ + width - 1, row_);
  at(column_, row_) = Cell{glyph.ch, attr_, glyph.glyph};
  if (width == 2) at(column_ + 1, row_) = Cell{glyph.ch, attr_, kWideTail};
  cellsWritten(index(column_, row_), static_cast<std::size_t>(width));
  column_ += width;
  if (column_ > columns_) {
    column_ = 1;
    advanceRow();
  }
  changed();
}

// Adds a combining mark to the character before the cursor by interning the joined text as a new
// glyph of the same width. The cursor stays put; at column 1 the character is the last one of the
// row above, and at the top left corner nothing happens.
void Console::markPreviousCell(std::string_view mark) {
  constexpr int kMostCharacters = 5;  // a character and four marks
  int column = column_ - 1;
  int row = row_;
  if (column < 1) {
    if (row == 1) return;
    column = columns_;
    --row;
  }
  if (at(column, row).glyph == kWideTail && column > 1) --column;
  Cell& cell = at(column, row);
  std::string text(cell.glyph == kNoGlyph ? cp437Glyph(cell.ch) : glyphs_.text(cell.glyph));
  int characters = 0;
  // Counts the bytes that are not UTF-8 continuation bytes: "e" with U+0301 is 65 CC 81, which
  // gives 2.
  for (char b : text) characters += (static_cast<std::uint8_t>(b) & 0xC0) != 0x80;
  if (characters >= kMostCharacters) return;
  text += mark;
  cell.glyph = glyphs_.intern(text, glyphs_.width(cell.glyph));
  cellsWritten(index(column, row), 1);
  changed();
}

void Console::lineEnd() { write("\r\n"); }

void Console::writeLine(std::string_view bytes) {
  write(bytes);
  lineEnd();
}

// Prepares columns first to last for overwriting by blanking a partner half just outside them.
// With a pair in columns 4 and 5, writing only 5 blanks 4, and writing only 4 blanks 5. The blank
// keeps its cell's attribute.
void Console::splitWidePairs(int first, int last, int row) {
  if (first > 1 && at(first, row).glyph == kWideTail) {
    Cell& head = at(first - 1, row);
    head = Cell{' ', head.attr};
    cellsWritten(index(first - 1, row), 1);
  }
  if (last < columns_ && at(last + 1, row).glyph == kWideTail) {
    Cell& tail = at(last + 1, row);
    tail = Cell{' ', tail.attr};
    cellsWritten(index(last + 1, row), 1);
  }
}

void Console::keepWidePairsWhole() {
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= columns_; ++c) {
      Cell& cell = at(c, r);
      const bool head =
          cell.glyph != kNoGlyph && cell.glyph != kWideTail && glyphs_.width(cell.glyph) == 2;
      if (head && (c == columns_ || at(c + 1, r).glyph != kWideTail)) {
        cell = Cell{' ', cell.attr};
      } else if (cell.glyph == kWideTail) {
        // The index is held at 1 so that column 1 reads no cell outside its row; c > 1 then
        // rejects a tail there, which can have no head.
        const Cell& left = at(c - 1 < 1 ? 1 : c - 1, r);
        const bool paired = c > 1 && left.glyph != kWideTail && glyphs_.width(left.glyph) == 2;
        if (!paired) cell = Cell{' ', cell.attr};
      }
    }
  }
}

// Writes along one row without wrapping or scrolling; what does not fit is dropped. A start
// outside the grid changes nothing, not even the cursor.
void Console::placeGlyphs(int column, int row, std::span<const Cell> glyphs) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  int c = column;
  for (std::size_t i = 0; i < glyphs.size() && c <= columns_; ++i) {
    const Cell& g = glyphs[i];
    if (g.glyph == kWideTail) continue;  // placed with its head
    const int width = glyphs_.width(g.glyph);
    if (width == 2 && c == columns_) {
      splitWidePairs(c, c, row);
      at(c, row) = Cell{' ', attr_};
      cellsWritten(index(c, row), 1);
      ++c;
      break;
    }
    splitWidePairs(c, c + width - 1, row);
    at(c, row) = Cell{g.ch, attr_, g.glyph};
    if (width == 2) at(c + 1, row) = Cell{g.ch, attr_, kWideTail};
    cellsWritten(index(c, row), static_cast<std::size_t>(width));
    c += width;
  }
  // After a full row the cursor rests on the last column, where write would have wrapped.
  column_ = std::min(c, columns_);
  row_ = row;
  changed();
}

// Bytes 7, 10 and 13 become cells here, not actions, because the text bypasses write.
void Console::placeText(int column, int row, std::string_view bytes) {
  std::vector<Cell> glyphs;
  glyphs.reserve(bytes.size());
  for (char b : bytes) glyphs.push_back(Cell{static_cast<std::uint8_t>(b), attr_});
  placeGlyphs(column, row, glyphs);
}

void Console::advanceRow() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  const auto width = static_cast<std::size_t>(columns_);
  ++rowsScrolled_;
  // Must precede the move below, which gives up or overwrites the top row.
  scrolledOff(cells().first(width));
  // The grid moves down the store by a row, and back to its start once the spare rows
  // below it are used up: one copy of the grid every kSpareRows rows scrolled.
  const std::size_t size = gridSize();
  // With 2 spare rows at 80 by 25 the store has 2160 cells: top_ goes 0, 80, 160, and the third
  // scroll copies the grid back to 0.
  if (top_ + size + width <= store_.size()) {
    top_ += width;
  } else {
    const auto from = store_.begin() + static_cast<std::ptrdiff_t>(top_ + width);
    // The ranges may overlap; copying forward is correct because the destination starts before the
    // source.
    std::copy(from, from + static_cast<std::ptrdiff_t>(size - width), store_.begin());
    top_ = 0;
  }
  const std::span<Cell> grid = cells();
  std::fill(grid.end() - static_cast<std::ptrdiff_t>(width), grid.end(), Cell{' ', attr_});
}

void Console::reshape(int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  // Rows above the cursor row that no longer fit leave at the top.
  const int dropped = std::max(0, row_ - rows);
  for (int r = 1; r <= dropped; ++r) {
    scrolledOff(cells().subspan(index(1, r), static_cast<std::size_t>(columns_)));
  }
  std::vector<Cell> next(static_cast<std::size_t>(columns * rows), Cell{' ', attr_});
  for (int r = 1; r <= rows && r + dropped <= rows_; ++r) {
    for (int c = 1; c <= columns && c <= columns_; ++c) {
      Cell cell = at(c, r + dropped);
      // A wide character cut in half by the new right edge goes.
      if (c == columns && cell.glyph != kNoGlyph && glyphs_.width(cell.glyph) == 2) {
        cell = Cell{' ', cell.attr};
      }
      next[static_cast<std::size_t>((r - 1) * columns + (c - 1))] = cell;
    }
  }
  // The old sizes are needed by at and index until the copy is done; adoptGrid then needs the new
  // width.
  columns_ = columns;
  rows_ = rows;
  adoptGrid(std::move(next));
  row_ -= dropped;
  column_ = std::min(column_, columns_);
  rowsDropped_ += dropped;
  resized();
}

void Console::resize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  reshape(columns, rows);
  changed();
  // Runs last, so the handler finds the new grid and cursor in place.
  if (resizeHandler_) resizeHandler_();
}

// Takes on the saved size first, then reshapes to the present one, so that surplus rows leave
// through scrolledOff as in a resize. cells must hold columns times rows entries. The resize
// handler is not called.
void Console::restoreGrid(std::span<const Cell> cells, int columns, int rows, int cursorColumn,
                          int cursorRow) {
  const int targetColumns = columns_;
  const int targetRows = rows_;
  columns_ = columns;
  adoptGrid(std::vector<Cell>(cells.begin(), cells.end()));
  rows_ = rows;
  column_ = std::clamp(cursorColumn, 1, columns);
  row_ = std::clamp(cursorRow, 1, rows);
  reshape(targetColumns, targetRows);
  changed();
}

void Console::setCursor(int column, int row) {
  column_ = std::clamp(column, 1, columns_);
  row_ = std::clamp(row, 1, rows_);
  changed();
}

void Console::clearToEndOfRow() {
  // Only a pair straddling the cursor can be cut, as the range ends at the last column.
  splitWidePairs(column_, columns_, row_);
  Cell* first = &at(column_, row_);
  std::fill(first, first + (columns_ - column_ + 1), Cell{' ', attr_});
  cellsWritten(index(column_, row_), static_cast<std::size_t>(columns_ - column_ + 1));
  changed();
}

void Console::clearScreen() {
  const std::span<Cell> grid = cells();
  std::fill(grid.begin(), grid.end(), Cell{' ', attr_});
  cellsWritten(0, grid.size());
  column_ = 1;
  row_ = 1;
  changed();
}

Cell Console::cell(int column, int row) const { return cells()[index(column, row)]; }

std::string Console::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text += static_cast<char>(cell(c, row).ch);
  // For a row of spaces find_last_not_of gives npos, which plus 1 is 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Console::cellsAsUtf8(std::span<const Cell> cells) const {
  std::string text;
  appendUtf8(text, cells);
  return text;
}

// Appends without trailing blank cells and returns false when nothing but blanks was given. Runs
// of plain ASCII are copied together; other cells are looked up one by one.
bool Console::appendUtf8(std::string& text, std::span<const Cell> cells) const {
  std::size_t used = cells.size();
  while (used > 0 && cells[used - 1].isBlank()) --used;
  const auto isAscii = [](const Cell& c) {
    return c.glyph == kNoGlyph && c.ch >= ' ' && c.ch < 0x7F;  // its own glyph
  };
  std::size_t k = 0;
  while (k < used) {
    std::size_t end = k;
    while (end < used && isAscii(cells[end])) ++end;
    if (end > k) {
      const std::size_t at = text.size();
      text.resize(at + (end - k));
      for (std::size_t i = k; i < end; ++i) text[at + i - k] = static_cast<char>(cells[i].ch);
      k = end;
      continue;
    }
    const Cell& c = cells[k++];
    if (c.glyph == kNoGlyph) {
      text += cp437Glyph(c.ch);
    } else {
      text += glyphs_.text(c.glyph);  // nothing for the right half of a wide glyph
    }
  }
  return used > 0;
}

std::string Console::rowGlyphs(int row) const {
  return cellsAsUtf8(cells().subspan(index(1, row), static_cast<std::size_t>(columns_)));
}

void Console::setCursorShape(std::uint16_t shape) {
  cursorShape_ = shape;
  changed();
}

}  // namespace gifscrib
