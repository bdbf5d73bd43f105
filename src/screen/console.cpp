#include "screen/console.h"

#include <algorithm>

namespace gifscrib {

Console::Console(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

void Console::write(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case 7: bell(); break;
      case 13: column_ = 1; break;
      case 10: advanceRow(); break;
      default: placeGlyph(byte); break;
    }
  }
  changed();
}

void Console::writeChar(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  write(std::string_view(&c, 1));
}

void Console::lineEnd() { write("\r\n"); }

void Console::writeLine(std::string_view bytes) {
  write(bytes);
  lineEnd();
}

void Console::placeGlyphs(int column, int row, std::string_view bytes) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  const std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(columns_ - column + 1));
  for (std::size_t i = 0; i < n; ++i) {
    at(column + static_cast<int>(i), row) = Cell{static_cast<std::uint8_t>(bytes[i]), attr_};
  }
  if (n > 0) cellsWritten(index(column, row), n);
  column_ = std::min(column + static_cast<int>(n), columns_);
  row_ = row;
  changed();
}

void Console::placeGlyph(std::uint8_t byte) {
  at(column_, row_) = Cell{byte, attr_};
  cellsWritten(index(column_, row_), 1);
  if (++column_ > columns_) {
    column_ = 1;
    advanceRow();
  }
}

void Console::advanceRow() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  scrolledOff(std::span<const Cell>(cells_.data(), static_cast<std::size_t>(columns_)));
  std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns_, cells_.end(), Cell{' ', attr_});
}

void Console::setCursor(int column, int row) {
  column_ = std::clamp(column, 1, columns_);
  row_ = std::clamp(row, 1, rows_);
  changed();
}

void Console::clearToEndOfRow() {
  for (int c = column_; c <= columns_; ++c) at(c, row_) = Cell{' ', attr_};
  cellsWritten(index(column_, row_), static_cast<std::size_t>(columns_ - column_ + 1));
  changed();
}

void Console::clearScreen() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', attr_});
  cellsWritten(0, cells_.size());
  column_ = 1;
  row_ = 1;
  changed();
}

Cell Console::cell(int column, int row) const {
  return cells_[(row - 1) * columns_ + (column - 1)];
}

std::string Console::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text += static_cast<char>(cell(c, row).ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void Console::setCursorShape(std::uint16_t shape) {
  cursorShape_ = shape;
  changed();
}

}  // namespace gifscrib
