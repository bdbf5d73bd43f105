// The text screen and keyboard every part of the program writes and reads through: a
// grid of cells (a code page 437 byte and an attribute each, or a character beyond the
// code page from the console's glyph pool), a cursor and a current attribute, with DOS
// semantics. Backends add the keyboard and show the grid somewhere.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/glyph_pool.h"

namespace gifscrib {

struct Cell {
  std::uint8_t ch = ' ';  // the byte as video memory holds it
  std::uint8_t attr = 0x07;
  GlyphId glyph = kNoGlyph;  // what the cell shows instead of the byte's glyph
  bool operator==(const Cell&) const = default;
  bool isBlank() const { return ch == ' ' && glyph == kNoGlyph; }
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
  // Writes one cell at the cursor like a byte: its pool glyph (or its byte's glyph) with
  // no control meaning. A two-column glyph that does not fit on the row goes to the next.
  void writeGlyph(const Cell& glyph);
  // Adds a combining mark (UTF-8) to the character in the cell before the cursor (the
  // end of the row above when the cursor is in column 1); more than a few marks on one
  // character are dropped.
  void markPreviousCell(std::string_view mark);
  void lineEnd();                          // CR then LF
  void writeLine(std::string_view bytes);  // the bytes, then a line end

  // Places cells from (column, row) on, in the current attribute: each shows its byte's
  // glyph or its pool glyph, with no control meaning, cut at the right edge (a two-column
  // glyph that does not fit becomes a blank). Nothing wraps or scrolls; the cursor ends
  // after the last cell placed, on the last column at most.
  void placeGlyphs(int column, int row, std::span<const Cell> glyphs);
  // The same for bytes, each one cell with its code page 437 glyph.
  void placeText(int column, int row, std::string_view bytes);

  void setCursor(int column, int row);  // 1-based, clamped to the window
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }
  void clearToEndOfRow();  // from the cursor, in the current attribute
  void clearScreen();      // whole window, current attribute, cursor to (1, 1)
  void setAttribute(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t attribute() const { return attr_; }

  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // The window took a new size (a terminal window dragged larger or smaller). The grid
  // follows the way a terminal does: rows are kept from the cursor row upward (rows above
  // that no longer fit leave at the top, as if scrolled off; rows below the cursor that no
  // longer fit are dropped), new rows come in blank at the bottom, rows are cut or padded
  // on the right. Then the resize handler, if any, redraws.
  void resize(int columns, int rows);
  // Rows that have left the top through resizes since the console began: a position kept
  // across a resize moves up by as many.
  long long rowsDroppedByResize() const { return rowsDropped_; }
  // Rows that have left the top by scrolling since the console began.
  long long rowsScrolled() const { return rowsScrolled_; }
  // What a full-screen view redraws with after a resize while it runs; empty: none.
  void setResizeHandler(std::function<void()> handler) { resizeHandler_ = std::move(handler); }
  // Puts back a whole grid of the given size with its cursor (a saved screen), then
  // takes the console's present size the way resize() does, without the handler.
  void restoreGrid(std::span<const Cell> cells, int columns, int rows, int cursorColumn,
                   int cursorRow);

  Cell cell(int column, int row) const;  // 1-based
  std::string rowText(int row) const;    // the row's bytes, trailing blanks dropped
  // The row as UTF-8, each cell as it is shown, trailing blanks dropped.
  std::string rowGlyphs(int row) const;
  std::string cellsAsUtf8(std::span<const Cell> cells) const;  // the same for any row
  // Appends cellsAsUtf8(cells) to text; false when that is empty.
  bool appendUtf8(std::string& text, std::span<const Cell> cells) const;

  // The characters beyond code page 437 that cells show.
  GlyphPool& glyphs() { return glyphs_; }
  const GlyphPool& glyphs() const { return glyphs_; }
  // Whether comment text that is UTF-8 is shown as its characters (the terminal's
  // locale is UTF-8); code page 437 glyphs for every byte otherwise.
  bool showsUnicode() const { return showsUnicode_; }
  void setShowsUnicode(bool on) { showsUnicode_ = on; }
  // Whether the host's file names are UTF-8 (a UTF-8 locale on POSIX), so that messages
  // show a name that is UTF-8 as its characters (see console_text.h).
  bool namesAreUtf8() const { return namesAreUtf8_; }
  void setNamesAreUtf8(bool on) { namesAreUtf8_ = on; }
  // Video memory as the emulated BIOS sees it: rows of cells, top row first.
  std::span<Cell> cells() { return std::span<Cell>(store_).subspan(top_, gridSize()); }
  std::span<const Cell> cells() const {
    return std::span<const Cell>(store_).subspan(top_, gridSize());
  }
  // After writing through cells(): a two-column glyph that lost one of its halves there
  // loses the other too (it becomes a blank).
  void cellsChanged() {
    keepWidePairsWhole();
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
  // the terminal back, the memory console writes the rest of its transcript.
  virtual void atExit() {}
  // Whether the screen is written out as text rather than watched: nobody pages through a
  // view, so a view is written out whole.
  virtual bool isTranscript() const { return false; }
  // After atExit: the run-time error number of a failure to write what the screen showed
  // (reported on standard error), 0 when there was none.
  virtual int outputFailureCode() const { return 0; }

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
  virtual void resized() {}        // the grid has a new size; every cell may have changed

 private:
  // Places bytes that are no control byte from the cursor on, as many as fit on its row
  // (at least the first); returns how many.
  std::size_t placeRun(std::string_view bytes);
  void reshape(int columns, int rows);
  void keepWidePairsWhole();
  // Before cells [first, last] of a row are replaced: a two-column glyph that only half
  // lies inside loses its other half, which becomes a blank.
  void splitWidePairs(int first, int last, int row);
  void advanceRow();
  std::size_t index(int column, int row) const {
    return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
  }
  Cell& at(int column, int row) { return store_[top_ + index(column, row)]; }
  std::size_t gridSize() const { return static_cast<std::size_t>(columns_ * rows_); }
  // Makes cells (a grid of the present size) the grid, with the spare rows after it.
  void adoptGrid(std::vector<Cell> cells);

  int columns_;
  int rows_;
  int column_ = 1;
  int row_ = 1;
  std::uint8_t attr_ = 0x07;
  std::uint16_t cursorShape_ = kDefaultCursorShape;
  // Rows the grid can move down into when it scrolls, so that a scroll moves no cells.
  static constexpr int kSpareRows = 64;
  // The grid is rows_ rows of store_ from cell top_ on.
  std::vector<Cell> store_;
  std::size_t top_ = 0;
  GlyphPool glyphs_;
  bool showsUnicode_ = false;
  bool namesAreUtf8_ = false;
  long long rowsDropped_ = 0;
  long long rowsScrolled_ = 0;
  std::function<void()> resizeHandler_;
};

}  // namespace gifscrib
