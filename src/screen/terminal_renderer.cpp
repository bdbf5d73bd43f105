#include "screen/terminal_renderer.h"

#include <algorithm>

#include "screen/cp437.h"

namespace gifscrib {
namespace {

// DOS numbers its colours blue-green-red, ANSI red-green-blue.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t kDefaultAttribute = 0x07;
const Cell kBlank{' ', kDefaultAttribute};
// The alternate screen, and with it the wheel sent as cursor keys there (xterm's
// alternate scroll mode): the viewer scrolls by lines with the wheel, and the mouse is
// never captured, so selecting text still works.
constexpr std::string_view kEnterFullScreen = "\x1b[?1049h\x1b[?1007h";
constexpr std::string_view kLeaveFullScreen = "\x1b[?1007l\x1b[?1049l";

}  // namespace

std::string sgrForAttribute(std::uint8_t attr) {
  std::string sgr = "\x1b[0";
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;
  if (foreground != 7) {
    const int base = foreground < 8 ? 30 : 90;
    sgr += ';' + std::to_string(base + kAnsiColour[foreground & 7]);
  }
  if (background != 0) sgr += ';' + std::to_string(40 + kAnsiColour[background]);
  if ((attr & 0x80) != 0) sgr += ";5";
  return sgr + 'm';
}

std::string cursorStyleSequence(std::uint16_t shape) {
  const int start = (shape >> 8) & 0x1F;
  const int end = shape & 0x1F;
  return start * 2 < end ? "\x1b[1 q" : "\x1b[3 q";
}

TerminalRenderer::TerminalRenderer(int columns, int rows, int startColumn, int startRow,
                                   std::uint16_t startShape)
    : columns_(columns), rows_(rows), startShape_(startShape) {
  const auto count = static_cast<std::size_t>(columns * rows);
  screen_.shown.assign(count, kBlank);
  screen_.marks.assign(count, kForeign);
  screen_.cursorColumn = startColumn;
  screen_.cursorRow = startRow;
}

void TerminalRenderer::cellsWritten(std::size_t first, std::size_t count) {
  // The terminal shows the program's own cells as they were last sent, so only a cell
  // taken over from what was there before has to be sent whatever it holds.
  for (std::size_t i = first; i < first + count && i < screen_.marks.size(); ++i) {
    if (screen_.marks[i] == kForeign) screen_.marks[i] = kOwned | kStale;
  }
}

void TerminalRenderer::cellsReplaced(std::span<const Cell> cells) { adoptForeignCells(cells); }

// A cell the program never wrote holds a blank in the console. Rewritten through the
// video memory with anything else, it becomes the program's.
void TerminalRenderer::adoptForeignCells(std::span<const Cell> cells) {
  for (std::size_t i = 0; i < cells.size() && i < screen_.marks.size(); ++i) {
    if (screen_.marks[i] == kForeign && cells[i] != kBlank) screen_.marks[i] = kOwned | kStale;
  }
}

void TerminalRenderer::scrolledOff(std::span<const Cell> topRow) {
  const auto width = static_cast<std::size_t>(columns_);
  scrolledCells_.insert(scrolledCells_.end(), topRow.begin(), topRow.end());
  scrolledMarks_.insert(scrolledMarks_.end(), screen_.marks.begin(),
                        screen_.marks.begin() + static_cast<std::ptrdiff_t>(width));
  std::move(screen_.marks.begin() + static_cast<std::ptrdiff_t>(width), screen_.marks.end(),
            screen_.marks.begin());
  // The terminal's own scroll brings in a blank row at the same moment (see render).
  std::fill(screen_.marks.end() - static_cast<std::ptrdiff_t>(width), screen_.marks.end(), kOwned);
}

void TerminalRenderer::moveTo(int column, int row, std::string& out) {
  if (screen_.cursorColumn == column && screen_.cursorRow == row) return;
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
  screen_.cursorColumn = column;
  screen_.cursorRow = row;
}

void TerminalRenderer::setAttribute(std::uint8_t attr, std::string& out) {
  if (attribute_ == attr) return;
  out += sgrForAttribute(attr);
  attribute_ = attr;
}

void TerminalRenderer::paintCell(const GlyphPool& glyphs, const Cell& cell, int column, int row,
                                 std::string& out) {
  moveTo(column, row, out);
  setAttribute(cell.attr, out);
  if (cell.glyph == kNoGlyph) {
    out += cp437Glyph(cell.ch);
  } else if (cell.glyph == kWideTail) {
    out += ' ';  // a right half without its left half: the console never leaves one
  } else {
    out += glyphs.text(cell.glyph);
  }
  // After the last column the terminal waits to wrap; where its cursor is then differs
  // between terminals, so it counts as not known. So it does after a glyph whose width a
  // terminal might see differently (a wide character, combining marks).
  const bool plain = cell.glyph == kWideTail || glyphs.plainAdvance(cell.glyph);
  if (++screen_.cursorColumn > columns_ || !plain) screen_.cursorColumn = 0;
}

// Paints cell c of a row, the right half of a two-column glyph through its left half,
// and notes in shown (the same row as the terminal shows it) what the terminal shows then.
void TerminalRenderer::paintAt(const GlyphPool& glyphs, std::span<const Cell> row, std::size_t c,
                               int rowNumber, std::span<Cell> shown, std::string& out) {
  if (row[c].glyph == kWideTail && c > 0 && glyphs.width(row[c - 1].glyph) == 2) --c;
  paintCell(glyphs, row[c], static_cast<int>(c) + 1, rowNumber, out);
  shown[c] = row[c];
  if (glyphs.width(row[c].glyph) == 2 && c + 1 < row.size()) shown[c + 1] = row[c + 1];
}

// A short way right along the row costs fewer bytes as the unchanged cells in between,
// sent again, than as a cursor movement.
void TerminalRenderer::bridgeGap(std::span<const Cell> cells, int column, int row,
                                 std::string& out) {
  const int from = screen_.cursorColumn;
  if (screen_.cursorRow != row || from <= 0 || from >= column) return;
  const std::size_t moveLength = std::to_string(row).size() + std::to_string(column).size() + 4;
  std::string gap;
  for (int c = from; c < column; ++c) {
    const std::size_t i = static_cast<std::size_t>((row - 1) * columns_ + (c - 1));
    if (screen_.marks[i] != kOwned || cells[i] != screen_.shown[i] || cells[i].attr != attribute_ ||
        cells[i].glyph != kNoGlyph) {
      return;
    }
    gap += cp437Glyph(cells[i].ch);
    if (gap.size() >= moveLength) return;
  }
  out += gap;
  screen_.cursorColumn = column;
}

// One line feed on the bottom row, in default colours: the top row goes to the
// scrollback and the new bottom row is blank.
void TerminalRenderer::scrollTerminal(std::string& out) {
  moveTo(1, rows_, out);
  setAttribute(kDefaultAttribute, out);
  out += '\n';
  screen_.cursorColumn = 1;  // a line feed may also return the carriage
  const auto width = static_cast<std::ptrdiff_t>(columns_);
  std::move(screen_.shown.begin() + width, screen_.shown.end(), screen_.shown.begin());
  std::fill(screen_.shown.end() - width, screen_.shown.end(), kBlank);
}

void TerminalRenderer::forget(Screen& screen) const {
  const auto count = static_cast<std::size_t>(columns_ * rows_);
  screen.shown.assign(count, kBlank);
  screen.marks.assign(count, kOwned);
  screen.cursorColumn = 0;
  screen.unknown = true;
}

void TerminalRenderer::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  scrolledCells_.clear();
  scrolledMarks_.clear();
  forget(screen_);
  if (alternate_) forget(savedMain_);
}

void TerminalRenderer::resumed() {
  // Given back: main screen, default colours, the cursor shown in the terminal's shape.
  reenterAlternate_ = alternate_;
  attribute_ = -1;
  cursorVisibilityKnown_ = false;
  style_.clear();
  scrolledCells_.clear();
  scrolledMarks_.clear();
  forget(screen_);
  if (alternate_) forget(savedMain_);
}

// A screen whose content is not known is cleared (in default colours) and then holds
// blanks only: every other cell of the console is painted.
void TerminalRenderer::clearIfUnknown(std::string& out) {
  if (!screen_.unknown) return;
  setAttribute(kDefaultAttribute, out);
  out += "\x1b[H\x1b[2J";
  screen_.cursorColumn = 1;
  screen_.cursorRow = 1;
  screen_.unknown = false;
}

void TerminalRenderer::render(const Console& console, std::string& out) {
  const auto width = static_cast<std::size_t>(columns_);
  const GlyphPool& glyphs = console.glyphs();
  if (reenterAlternate_) {
    setAttribute(kDefaultAttribute, out);
    out += kEnterFullScreen;
    reenterAlternate_ = false;
  }
  clearIfUnknown(out);
  // Rows that scrolled off since the last render: each is shown on the top row just
  // before the terminal scrolls it away, so the scrollback gets every row whole.
  for (std::size_t first = 0; first < scrolledCells_.size(); first += width) {
    const std::span<const Cell> row(scrolledCells_.data() + first, width);
    for (std::size_t c = 0; c < width; ++c) {
      const std::uint8_t mark = scrolledMarks_[first + c];
      if (mark != kForeign && ((mark & kStale) != 0 || row[c] != screen_.shown[c])) {
        paintAt(glyphs, row, c, 1, std::span(screen_.shown).first(width), out);
      }
    }
    scrollTerminal(out);
  }
  scrolledCells_.clear();
  scrolledMarks_.clear();

  const std::span<const Cell> cells = console.cells();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::uint8_t mark = screen_.marks[i];
    if (mark == kForeign || ((mark & kStale) == 0 && cells[i] == screen_.shown[i])) continue;
    const int column = static_cast<int>(i % width) + 1;
    const int row = static_cast<int>(i / width) + 1;
    const std::size_t rowStart = i - (i % width);
    bridgeGap(cells, column, row, out);
    paintAt(glyphs, cells.subspan(rowStart, width), i - rowStart, row,
            std::span(screen_.shown).subspan(rowStart, width), out);
    screen_.marks[i] = kOwned;
    if (glyphs.width(cells[i].glyph) == 2 && i + 1 < cells.size()) screen_.marks[i + 1] = kOwned;
  }
  for (; bells_ > 0; --bells_) out += '\a';

  moveTo(console.cursorColumn(), console.cursorRow(), out);
  const std::uint16_t shape = console.cursorShape();
  const bool hidden = (shape & kCursorOffBit) != 0;
  if (hidden != cursorHidden_ || !cursorVisibilityKnown_) {
    out += hidden ? "\x1b[?25l" : "\x1b[?25h";
    cursorHidden_ = hidden;
    cursorVisibilityKnown_ = true;
  }
  // The terminal keeps its own cursor style until the program sets a shape of its own.
  if ((shape & ~kCursorOffBit) != (startShape_ & ~kCursorOffBit)) styleTouched_ = true;
  if (styleTouched_) {
    const std::string style = cursorStyleSequence(shape);
    if (style != style_) {
      out += style;
      style_ = style;
    }
  }
}

void TerminalRenderer::enterAlternateScreen(std::string& out) {
  if (alternate_) return;
  setAttribute(kDefaultAttribute, out);  // the switch clears the screen in these colours
  out += kEnterFullScreen;
  savedMain_ = screen_;
  alternate_ = true;
  std::fill(screen_.shown.begin(), screen_.shown.end(), kBlank);
  std::fill(screen_.marks.begin(), screen_.marks.end(), kOwned);
  screen_.cursorColumn = 0;
  screen_.unknown = false;
}

void TerminalRenderer::leaveAlternateScreen(std::span<const Cell> cells, std::string& out) {
  if (!alternate_) return;
  // The main screen comes back as it was at the switch, colours and cursor included;
  // what the alternate screen still had to show is of no interest any more.
  setAttribute(kDefaultAttribute, out);
  out += kLeaveFullScreen;
  scrolledCells_.clear();
  scrolledMarks_.clear();
  screen_ = savedMain_;
  savedMain_ = Screen{};
  alternate_ = false;
  attribute_ = -1;
  screen_.cursorColumn = 0;
  reenterAlternate_ = false;
  if (screen_.unknown) {
    // Resized or stopped meanwhile: the main screen is painted whole.
    cursorVisibilityKnown_ = false;
    style_.clear();
    return;
  }
  adoptForeignCells(cells);
  cursorVisibilityKnown_ = false;
  style_.clear();
  // A terminal without an alternate screen (the Linux console) has the viewer's page on
  // its only screen now; the program's own cells are sent again to undo that. Elsewhere
  // this sends what is already shown.
  for (std::uint8_t& mark : screen_.marks) {
    if (mark != kForeign) mark = kOwned | kStale;
  }
}

std::string TerminalRenderer::giveBackSequence() const {
  std::string out = "\x1b[0m";
  int column = screen_.cursorColumn;
  if (alternate_) {
    out += kLeaveFullScreen;
    column = savedMain_.cursorColumn;
  }
  if (cursorHidden_ || !cursorVisibilityKnown_ || alternate_) out += "\x1b[?25h";
  if (styleTouched_) out += "\x1b[0 q";
  if (column != 1) out += "\r\n";
  return out;
}

}  // namespace gifscrib
