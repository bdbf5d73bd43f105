// The text screen and keyboard every part of the program writes and reads through: a
// grid of cells (a code page 437 byte and an attribute each), a cursor and a current
// attribute, with DOS semantics. Backends add the keyboard and show the grid somewhere.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gifscrib {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Cursor shapes in the BIOS form: high byte the start scan line (bit 5 set = cursor off),
// low byte the end scan line.
inline constexpr std::uint16_t kCursorOffBit = 0x2000;
inline constexpr std::uint16_t kDefaultCursorShape = 0x0D0E;

class Console {
 public:
  Console(int columns, int rows);
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Writes bytes at the cursor in the current attribute. Writing the last column moves
  // the cursor to column 1 of the next row at once; below the bottom row the screen
  // scrolls up and the new row is blank in the current attribute. BEL sounds the bell
  // and takes no cell, CR returns to column 1, LF moves one row down; every other byte
  // is placed as its glyph.
  void write(std::string_view bytes);
  void writeChar(std::uint8_t byte);
  void lineEnd();                          // CR then LF
  void writeLine(std::string_view bytes);  // the bytes, then a line end
  // Places each byte's glyph from (column, row) on in the current attribute, control
  // bytes too (nothing rings, returns or moves down), cut at the right edge: it never
  // wraps or scrolls. The cursor ends after the last glyph, on the row's last column at
  // most. A start outside the window places nothing and leaves the cursor.
  void placeGlyphs(int column, int row, std::string_view bytes);

  void setCursor(int column, int row);  // 1-based, clamped to the window
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }
  void clearToEndOfRow();  // from the cursor, in the current attribute
  void clearScreen();      // whole window, current attribute, cursor to (1, 1)
  void setAttribute(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t attribute() const { return attr_; }

  int columns() const { return columns_; }
  int rows() const { return rows_; }

  Cell cell(int column, int row) const;  // 1-based
  std::string rowText(int row) const;    // the row's bytes, trailing blanks dropped
  // Video memory as the emulated BIOS sees it: rows of cells, top row first.
  std::span<Cell> cells() { return cells_; }
  std::span<const Cell> cells() const { return cells_; }
  void cellsChanged() {  // after writing through cells()
    cellsReplaced();
    changed();
  }

  std::uint16_t cursorShape() const { return cursorShape_; }
  void setCursorShape(std::uint16_t shape);

  // Keyboard. keyWaiting never takes the key. readKey waits for one: a key with a
  // character gives its code, one without gives 0 and the next read its scan code.
  virtual bool keyWaiting() = 0;
  virtual int readKey() = 0;

  // Brings whatever shows the grid up to date (before a key wait and at the end).
  virtual void present() {}
  // The terminal backend shows the viewer on the alternate screen; no-ops elsewhere.
  virtual void enterAlternateScreen() {}
  virtual void leaveAlternateScreen() {}
  // The backend's last step, once the program's run is over: the terminal console gives
  // the terminal back, the memory console writes its transcript to standard error.
  virtual void atExit() {}

 protected:
  virtual void bell() {}
  // The top row, just before the screen scrolls up one row; the new bottom row is then
  // blank in the current attribute.
  virtual void scrolledOff(std::span<const Cell> topRow) { (void)topRow; }
  virtual void changed() {}  // after every change of cells, cursor or shape
  // Cells [first, first + count) of cells() were written by text output or a clear.
  virtual void cellsWritten(std::size_t first, std::size_t count) {
    (void)first;
    (void)count;
  }
  virtual void cellsReplaced() {}  // any cell may have been rewritten through cells()

 private:
  void placeGlyph(std::uint8_t byte);
  void advanceRow();
  std::size_t index(int column, int row) const {
    return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
  }
  Cell& at(int column, int row) { return cells_[index(column, row)]; }

  int columns_;
  int rows_;
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attr_ = 0x07;
  std::uint16_t cursorShape_ = kDefaultCursorShape;
  std::vector<Cell> cells_;
};

}  // namespace gifscrib
