#include "screen/screen_support.h"

namespace gifscrib {

void saveScreen(Run& run, ScreenSave& save) {
  Console& con = run.console;
  save.savedCursorColumn = con.cursorColumn();
  save.savedCursorRow = con.cursorRow();
  save.block.clear();
  for (const Cell& c : con.cells()) {
    save.block.push_back(c.ch);
    save.block.push_back(c.attr);
  }
  con.enterAlternateScreen();
}

void restoreScreen(Run& run, ScreenSave& save) {
  Console& con = run.console;
  auto cells = con.cells();
  for (std::size_t i = 0; i < cells.size() && 2 * i + 1 < save.block.size(); ++i) {
    cells[i] = Cell{save.block[2 * i], save.block[2 * i + 1]};
  }
  con.cellsChanged();
  save.block.clear();
  con.leaveAlternateScreen();
  con.setCursor(save.savedCursorColumn, save.savedCursorRow);
}

std::uint16_t readCursorShape(Run& run) { return run.console.cursorShape(); }
void setCursorShape(Run& run, std::uint16_t shape) { run.console.setCursorShape(shape); }
void showCursor(Run& run) { setCursorShape(run, readCursorShape(run) & ~kCursorOffBit); }
void hideCursor(Run& run) { setCursorShape(run, readCursorShape(run) | kCursorOffBit); }
void setNormalCursor(Run& run) { setCursorShape(run, 0x0D0E); }
void setBlockCursor(Run& run) { setCursorShape(run, 0x0010); }

}  // namespace gifscrib
