// The terminal renderer under arbitrary console activity: writes of any bytes, line
// ends, cursor moves, clears, attributes, cursor shapes, video memory rewritten whole,
// the alternate screen entered and left. Every update it sends is fed into a terminal
// emulator (libvterm), which must then show exactly the console's cells (glyph and
// colours), its cursor, its bells, and every row that scrolled off in its scrollback.
//
// Input: byte0 and byte1 choose the window size; then one operation per byte, some
// followed by their arguments.
#include <algorithm>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/cp437.h"
#include "screen/terminal_renderer.h"
#include "support/fuzz_support.h"
#include "support/virtual_terminal.h"

using namespace gifscrib;
using namespace gifscrib::fuzz;

namespace {

// A console shown through the renderer, as the terminal console shows it, without the
// terminal device: what render() sends is handed to the caller.
class RenderedConsole : public Console {
 public:
  RenderedConsole(int columns, int rows)
      : Console(columns, rows), renderer(columns, rows, 1, 1, cursorShape()) {}
  bool keyWaiting() override { return false; }
  int readKey() override { return 27; }

  TerminalRenderer renderer;
  std::vector<std::string> scrolledRows;  // as the terminal's scrollback should hold them
  int bells = 0;
  bool alternate = false;
  bool shapeShown = false;  // a render has seen a shape other than the starting one

 protected:
  void bell() override {
    renderer.bell();
    ++bells;
  }
  void scrolledOff(std::span<const Cell> topRow) override {
    renderer.scrolledOff(topRow);
    std::string text;
    for (const Cell& c : topRow) text += cp437Glyph(c.ch);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!alternate) scrolledRows.push_back(std::move(text));
  }
  void cellsWritten(std::size_t first, std::size_t count) override {
    renderer.cellsWritten(first, count);
  }
  void cellsReplaced() override { renderer.cellsReplaced(cells()); }
};

struct Input {
  const std::uint8_t* at;
  const std::uint8_t* end;
  bool more() const { return at < end; }
  std::uint8_t next() { return at < end ? *at++ : 0; }
};

void render(RenderedConsole& con, test::VirtualTerminal& vt) {
  std::string out;
  if ((con.cursorShape() & ~kCursorOffBit) != (kDefaultCursorShape & ~kCursorOffBit))
    con.shapeShown = true;
  con.renderer.render(con, out);
  vt.feed(out);
  FUZZ_CHECK(vt.takeReplies().empty());  // nothing sent asks the terminal anything
}

FUZZ_CHECKER void checkShown(const RenderedConsole& con, const test::VirtualTerminal& vt,
                             bool scrollbackKept) {
  for (int row = 1; row <= con.rows(); ++row) {
    for (int column = 1; column <= con.columns(); ++column) {
      const Cell cell = con.cell(column, row);
      FUZZ_CHECK(vt.cellText(column, row) == cp437Glyph(cell.ch));
      FUZZ_CHECK(vt.cellAttr(column, row) == cell.attr);
    }
  }
  const bool hidden = (con.cursorShape() & kCursorOffBit) != 0;
  FUZZ_CHECK(vt.cursorVisible() == !hidden);
  FUZZ_CHECK(vt.cursorColumn() == con.cursorColumn() && vt.cursorRow() == con.cursorRow());
  if (con.shapeShown) {
    // Once the program has shown a shape of its own, the terminal shows the current one.
    const bool block = cursorStyleSequence(con.cursorShape()) == "\x1b[1 q";
    FUZZ_CHECK(vt.cursorStyle() ==
               (block ? test::CursorStyle::block : test::CursorStyle::underline));
  }
  FUZZ_CHECK(vt.bells() == con.bells);
  FUZZ_CHECK(vt.alternateScreen() == con.alternate);
  if (scrollbackKept) FUZZ_CHECK(vt.scrollback() == con.scrolledRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return -1;
  const int columns = 8 + data[0] % 73;
  const int rows = 2 + data[1] % 24;
  RenderedConsole con(columns, rows);
  test::VirtualTerminal vt(columns, rows);
  Input in{data + 2, data + size};
  std::vector<Cell> savedCells;
  int savedColumn = 1;
  int savedRow = 1;
  bool everAlternate = false;
  while (in.more()) {
    const std::uint8_t op = in.next();
    switch (op % 12) {
      case 0: {
        std::string bytes;
        for (int n = in.next() % 40; n > 0; --n) bytes += static_cast<char>(in.next());
        con.write(bytes);
        break;
      }
      case 1: con.lineEnd(); break;
      case 2: {
        const int column = in.next() % (columns + 3);
        con.setCursor(column, in.next() % (rows + 3));
        break;
      }
      case 3: con.clearToEndOfRow(); break;
      case 4: con.clearScreen(); break;
      case 5: con.setAttribute(in.next()); break;
      case 6: {
        const int high = in.next();
        con.setCursorShape(static_cast<std::uint16_t>(high << 8 | in.next()));
        break;
      }
      case 7: {
        // Video memory written directly, as the emulated BIOS does.
        const std::size_t index = (in.next() << 8 | in.next()) % con.cells().size();
        con.cells()[index] = Cell{in.next(), in.next()};
        con.cellsChanged();
        break;
      }
      case 8:
      case 9:
        render(con, vt);
        checkShown(con, vt, !everAlternate);
        break;
      case 10:
        if (!con.alternate) {
          render(con, vt);
          savedCells.assign(con.cells().begin(), con.cells().end());
          savedColumn = con.cursorColumn();
          savedRow = con.cursorRow();
          std::string out;
          con.renderer.enterAlternateScreen(out);
          vt.feed(out);
          con.alternate = true;
          everAlternate = true;
        }
        break;
      case 11:
        if (con.alternate) {
          // The screen as saved is written back, perhaps shown once more on the
          // alternate screen, and then the main screen comes back.
          std::copy(savedCells.begin(), savedCells.end(), con.cells().begin());
          con.cellsChanged();
          if (op & 0x80) render(con, vt);
          std::string out;
          con.renderer.leaveAlternateScreen(con.cells(), out);
          vt.feed(out);
          con.alternate = false;
          con.setCursor(savedColumn, savedRow);
        }
        break;
    }
  }
  render(con, vt);
  checkShown(con, vt, !everAlternate);
  return 0;
}
