// The terminal renderer under arbitrary console activity: writes of any bytes, line
// ends, cursor moves, clears, attributes, cursor shapes, video memory rewritten whole,
// the alternate screen entered and left, characters beyond code page 437 (wide ones,
// combining marks) written and placed, the window resized, the program stopped and
// continued. Every update it sends is fed into a terminal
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
  void resized() override { renderer.resize(columns(), rows()); }
};

// Characters beyond code page 437, each as the console's pool holds it.
struct Glyphs {
  explicit Glyphs(Console& con)
      : ids{con.glyphs().intern("\xe6\xbc\xa2", 2), con.glyphs().intern("\xc3\xa9", 1),
            con.glyphs().intern("e\xcc\x81", 1), kReplacementGlyph} {}
  GlyphId ids[4];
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
      if (cell.glyph == kWideTail) {
        FUZZ_CHECK(vt.cellGlyph(column, row).empty());
        continue;
      }
      const std::string_view shown =
          cell.glyph == kNoGlyph ? cp437Glyph(cell.ch) : con.glyphs().text(cell.glyph);
      FUZZ_CHECK(vt.cellGlyph(column, row) == shown);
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
  int columns = 8 + data[0] % 73;
  int rows = 2 + data[1] % 24;
  RenderedConsole con(columns, rows);
  test::VirtualTerminal vt(columns, rows);
  const Glyphs glyphs(con);
  Input in{data + 2, data + size};
  std::vector<Cell> savedCells;
  int savedColumn = 1;
  int savedRow = 1;
  int savedColumns = columns;
  int savedRows = rows;
  bool everAlternate = false;
  while (in.more()) {
    const std::uint8_t op = in.next();
    switch (op % 15) {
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
        const std::size_t index =
            static_cast<std::size_t>(in.next() << 8 | in.next()) % con.cells().size();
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
          savedColumns = con.columns();
          savedRows = con.rows();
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
          const bool sameSize = savedColumns == con.columns() && savedRows == con.rows();
          if (sameSize) {
            std::copy(savedCells.begin(), savedCells.end(), con.cells().begin());
            con.cellsChanged();
          }
          if (op & 0x80) render(con, vt);
          std::string out;
          con.renderer.leaveAlternateScreen(con.cells(), out);
          vt.feed(out);
          con.alternate = false;
          if (sameSize) {
            con.setCursor(savedColumn, savedRow);
          } else {
            con.restoreGrid(savedCells, savedColumns, savedRows, savedColumn, savedRow);
          }
        }
        break;
      case 12: {
        // A character beyond the code page: written with wrapping, or placed at a cell.
        const Cell g{'?', 0, glyphs.ids[in.next() % 4]};
        everAlternate = true;  // the scrollback is compared as code page 437 text only
        if (op & 0x80) {
          con.writeGlyph(g);
        } else {
          const int column = 1 + in.next() % columns;
          con.placeGlyphs(column, 1 + in.next() % rows, std::span(&g, 1));
        }
        break;
      }
      case 13: {
        // The window dragged: the terminal takes the new size at once, the console at
        // its next look; what the terminal did with its screen and scrollback is its own.
        render(con, vt);
        columns = 8 + in.next() % 73;
        rows = 2 + in.next() % 24;
        vt.resize(columns, rows);
        con.resize(columns, rows);
        everAlternate = true;
        break;
      }
      case 14: {
        // Stopped (the give-back sequence is all the terminal gets) and continued.
        render(con, vt);
        vt.feed(con.renderer.giveBackSequence());
        con.renderer.resumed();
        everAlternate = true;
        break;
      }
    }
  }
  render(con, vt);
  checkShown(con, vt, !everAlternate);
  return 0;
}
