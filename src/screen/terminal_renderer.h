// Brings a VT/xterm terminal's screen up to the console's cell grid, sending only what
// changed since the last update: glyphs as UTF-8, DOS attributes as SGR, the cursor's
// place, visibility and shape. Cells the program never wrote (what the terminal showed
// before the run) are left as they are, and rows scrolled off the top reach the
// terminal's scrollback as they were.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "screen/console.h"

namespace gifscrib {

// The SGR sequence for a DOS attribute (bits 0-3 foreground, 4-6 background, 7 blink).
// Light grey foreground and black background are the terminal's own default colours.
std::string sgrForAttribute(std::uint8_t attr);
// The DECSCUSR sequence for a BIOS cursor shape: a block when the shape covers more than
// the lower half of the cell, otherwise an underline (both blinking, as on the PC).
std::string cursorStyleSequence(std::uint16_t shape);

class TerminalRenderer {
 public:
  // startColumn and startRow: where the terminal's cursor is (0 when not known).
  TerminalRenderer(int columns, int rows, int startColumn, int startRow, std::uint16_t startShape);

  // What the console reports as it changes (see Console's hooks).
  void cellsWritten(std::size_t first, std::size_t count);
  void cellsReplaced(std::span<const Cell> cells);
  void scrolledOff(std::span<const Cell> topRow);
  void bell() { ++bells_; }

  // Appends to out what makes the terminal show the console as it is now.
  void render(const Console& console, std::string& out);
  // Switches to the alternate screen, which starts blank; render() then paints the
  // console's cells there. Call render() first so the main screen is up to date.
  void enterAlternateScreen(std::string& out);
  // Back to the main screen as it was when the alternate screen was entered.
  void leaveAlternateScreen(std::span<const Cell> cells, std::string& out);

  // The terminal's window has a new size: what it shows is not known any more, so the
  // next render clears it and paints every cell; the main screen is painted whole again
  // when it comes back from the alternate screen.
  void resize(int columns, int rows);
  // The terminal was given back (the program was stopped) and is the program's again:
  // the next render takes up the alternate screen again if it was shown, and paints
  // everything as after a resize.
  void resumed();

  // The sequence that hands the terminal back from the state the last render() left:
  // default colours, main screen, cursor visible in the terminal's own shape, at the
  // start of a line.
  std::string giveBackSequence() const;

 private:
  enum : std::uint8_t { kForeign = 0, kOwned = 1, kStale = 2 };  // per cell
  struct Screen {
    std::vector<Cell> shown;          // what the terminal shows, in console rows
    std::vector<std::uint8_t> marks;  // kForeign, or kOwned possibly with kStale
    int cursorColumn = 0;             // the terminal's cursor; 0 when not known
    int cursorRow = 0;
    bool unknown = false;  // cleared and painted whole at the next render
  };

  void paintCell(const GlyphPool& glyphs, const Cell& cell, int column, int row, std::string& out);
  void paintAt(const GlyphPool& glyphs, std::span<const Cell> row, std::size_t c, int rowNumber,
               std::span<Cell> shown, std::string& out);
  void bridgeGap(std::span<const Cell> cells, int column, int row, std::string& out);
  void moveTo(int column, int row, std::string& out);
  void setAttribute(std::uint8_t attr, std::string& out);
  void scrollTerminal(std::string& out);
  void adoptForeignCells(std::span<const Cell> cells);
  void forget(Screen& screen) const;  // sized to the window, to be painted whole
  void clearIfUnknown(std::string& out);

  int columns_;
  int rows_;
  Screen screen_;
  Screen savedMain_;  // while the alternate screen is shown
  bool alternate_ = false;
  bool reenterAlternate_ = false;  // resumed while the alternate screen was shown
  int attribute_ = -1;             // the terminal's current SGR as a DOS attribute; -1 not known
  // Rows scrolled off since the last render, each with its marks.
  std::vector<Cell> scrolledCells_;
  std::vector<std::uint8_t> scrolledMarks_;
  int bells_ = 0;
  std::uint16_t startShape_;
  bool cursorHidden_ = false;
  // Some terminals (libvterm) bring back the cursor's visibility and shape as they were
  // when the alternate screen was entered; after leaving it both count as not known.
  bool cursorVisibilityKnown_ = true;
  bool styleTouched_ = false;  // a DECSCUSR has been sent
  std::string style_;          // the DECSCUSR sent last
};

}  // namespace gifscrib
