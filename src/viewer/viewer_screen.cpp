/*
 * Runs the interactive viewer over a list of page rows: a movement key changes topRow and
 * bottomRow in ViewerState, and drawPage paints that range by looking up the store line and cells
 * behind each row. The row numbers count in a list built for one window width, so a resize
 * rebuilds it and looks the top line up again; pageRowAt and pageRowOf convert between rows and
 * store lines. runViewer saves the screen before the first drawing and restores it after the key
 * loop.
 */
#include "viewer/viewer_screen.h"

#include <algorithm>
#include <string>

#include "screen/keys.h"
#include "screen/screen_support.h"
#include "viewer/find.h"
#include "viewer/line_store.h"

namespace gifscrib {
namespace {

// The key help, written once per viewer run; the line indicator then covers columns 1-12.
void drawStatusRow(Run& run, const ViewerState& s) {
  struct Piece {
    std::string_view text;
    std::uint8_t attr;
  };
  // The first piece is 13 blanks, so the help starts at column 14. This row has to be drawn before
  // drawLineIndicator, whose text those blanks would wipe.
  static constexpr Piece kPieces[] = {
      {"             ", kBarAttribute}, {"\x18 \x19 PgUp PgDn Home End", kBarAttribute},
      {"   ", kBarAttribute},           {"F", kBrightAttribute},
      {"ind text  ", kBarAttribute},    {"R", kBrightAttribute},
      {"epeat find", kBarAttribute},    {"               ", kBarAttribute},
      {"Q", kBrightAttribute},          {"uit", kBarAttribute},
  };
  Console& con = run.console;
  con.setCursor(1, s.screenRows);
  con.setAttribute(kBarAttribute);
  con.clearToEndOfRow();
  int column = 1;
  for (const Piece& piece : kPieces) {
    con.setAttribute(piece.attr);
    run.console.placeText(column, s.screenRows, piece.text);
    column += static_cast<int>(piece.text.size());
  }
  con.setAttribute(kTextAttribute);
}

void drawLineIndicator(Run& run, const ViewerState& s) {
  const std::string top = std::to_string(pageRowAt(run, s, s.topRow).line);
  const std::string bottom = std::to_string(pageRowAt(run, s, s.bottomRow).line);
  std::string indicator = " Ln " + top + "-" + bottom;
  const int digits = static_cast<int>(top.size() + bottom.size());
  indicator.append(static_cast<std::size_t>(std::max(0, 7 - digits)), ' ');
  run.console.setAttribute(kBarAttribute);
  run.console.placeText(1, s.screenRows, indicator);
  run.console.setAttribute(kTextAttribute);
}

// One key of the page table; false when its condition does not hold and nothing moves.
bool movePage(ViewerState& s, int scanCode, int rowCount) {
  const int page = s.screenRows - 1;
  // The top row that puts the last row at the foot of the page: 100 rows on a 25-row screen give
  // page 24 and lastTop 77, so End shows 77 to 100.
  const int lastTop = rowCount - s.screenRows + 2;
  switch (scanCode) {
    case kScanUp:
    case kScanPageUp: {
      if (s.topRow <= 1) return false;
      const int step = scanCode == kScanUp ? 1 : page;
      s.topRow = std::max(s.topRow - step, 1);
      // Both ends stop at the first page: from rows 10 to 33, Page Up gives 1 to 24, not -14 to 9.
      s.bottomRow = std::max(s.bottomRow - step, page);
      return true;
    }
    case kScanDown:
    case kScanPageDown: {
      if (s.bottomRow >= rowCount) return false;
      const int step = scanCode == kScanDown ? 1 : page;
      s.topRow = std::min(s.topRow + step, lastTop);
      s.bottomRow = std::min(s.bottomRow + step, rowCount);
      return true;
    }
    case kScanHome:
      if (s.topRow <= 1) return false;
      s.topRow = 1;
      s.bottomRow = page;
      return true;
    case kScanEnd:
      if (s.bottomRow >= rowCount) return false;
      s.topRow = lastTop;
      s.bottomRow = rowCount;
      return true;
    default: return false;
  }
}

// The keys a pager's user reaches for, beside the viewer's own: Space and B page, J and K
// move a line (their page key's scan code, 0 for any other key).
int pagerScanCode(int upperCode) {
  switch (upperCode) {
    case ' ': return kScanPageDown;
    case 'B': return kScanPageUp;
    case 'J': return kScanDown;
    case 'K': return kScanUp;
    default: return 0;
  }
}

void runKeyLoop(Run& run, ViewerState& s) {
  Console& con = run.console;
  const auto rowCount = [&s] { return static_cast<int>(s.rows.size()); };
  for (;;) {
    int code = con.readKey();
    // A code of 0 announces an extended key whose scan code comes with the next read, so that read
    // is made even when the page cannot move.
    if (code == 0) {
      s.findPressed = false;
      s.repeatPressed = false;
      if (movePage(s, con.readKey(), rowCount())) drawPage(run, s);
      continue;
    }
    // Folding comes first because pagerScanCode and the tests below compare capitals only.
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if (const int scanCode = pagerScanCode(code); scanCode != 0) {
      s.findPressed = false;
      s.repeatPressed = false;
      if (movePage(s, scanCode, rowCount())) drawPage(run, s);
      continue;
    }
    s.findPressed = code == 'F' || code == '/';
    s.repeatPressed = code == 'R' || code == 'N';
    // Forgetting the match makes the search start at the top of the page; a repeat that has a text
    // keeps it and goes on from there.
    if (s.findPressed || (s.repeatPressed && run.viewer.findText.empty())) {
      s.foundLine = 0;
      s.foundColumn = 0;
    }
    if (s.findPressed || s.repeatPressed) findCommand(run, s);
    if (code == 'Q' || code == kKeyEscape) return;
  }
}

}  // namespace

std::vector<Cell> storeCells(const ViewerLine& line) {
  std::vector<Cell> cells(line.length);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    cells[k].ch = static_cast<std::uint8_t>(line.chars[k]);
    cells[k].glyph = line.glyphs[k];
  }
  return cells;
}

PageRow pageRowAt(const Run& run, const ViewerState& s, int pageRow) {
  const int count = static_cast<int>(s.rows.size());
  if (pageRow >= 1 && pageRow <= count) return s.rows[static_cast<std::size_t>(pageRow - 1)];
  const int lastLine = s.rows.empty() ? 0 : s.rows.back().line;
  const int line = pageRow < 1 ? pageRow : lastLine + pageRow - count;
  return PageRow{line, 0, storeLine(run, line).length};
}

int pageRowOf(const ViewerState& s, int line, int column) {
  if (line <= 0) return 0;
  const auto byLine = [](const PageRow& row, int l) { return row.line < l; };
  // The binary search needs the rows in line order and finds the line's first one; the loop below
  // steps on to the column. With rows of 40 and 30 cells, column 41 is on the second, and column
  // 75, past the text, stays there too.
  auto at = std::lower_bound(s.rows.begin(), s.rows.end(), line, byLine);
  if (at == s.rows.end() || at->line != line) {
    const int lastLine = s.rows.empty() ? 0 : s.rows.back().line;
    return static_cast<int>(s.rows.size()) + std::max(line - lastLine, 1);
  }
  while (column > at->first + at->count && at + 1 != s.rows.end() && (at + 1)->line == line) ++at;
  return static_cast<int>(at - s.rows.begin()) + 1;
}

void drawPageRow(Run& run, const ViewerState& s, int row, int pageRow) {
  if (row < 1 || row > s.screenRows - 1) return;
  const PageRow piece = pageRowAt(run, s, pageRow);
  const std::vector<Cell> cells = storeCells(storeLine(run, piece.line));
  const std::size_t first = std::min(static_cast<std::size_t>(piece.first), cells.size());
  const std::size_t count = std::min(static_cast<std::size_t>(piece.count), cells.size() - first);
  run.console.placeGlyphs(1, row, std::span<const Cell>(cells).subspan(first, count));
  // A row that fills the window skips this, as column count + 1 would lie outside it.
  if (static_cast<int>(count) < s.screenColumns) {
    run.console.setCursor(static_cast<int>(count) + 1, row);
    run.console.clearToEndOfRow();
  }
}

void drawPage(Run& run, ViewerState& s) {
  // The rows are repainted in the plain attribute, so a highlight has to be drawn again
  // afterwards, as redrawViewer does.
  s.highlightShown = false;
  run.console.setAttribute(kTextAttribute);
  for (int pageRow = s.topRow; pageRow <= s.bottomRow; ++pageRow) {
    drawPageRow(run, s, pageRow - s.topRow + 1, pageRow);
  }
  // Cut only after the loop: a 10-row text on a 25-row screen still gets rows 11 to 24 painted
  // blank, and bottomRow then becomes 10, which tells movePage that the end is reached.
  s.bottomRow = std::min(s.bottomRow, static_cast<int>(s.rows.size()));
  drawLineIndicator(run, s);
  run.console.setCursor(s.screenColumns, s.screenRows);
}

void redrawViewer(Run& run, ViewerState& s) {
  Console& con = run.console;
  // The same top line (and the same part of it); the page keys go by the new page height
  // from here on.
  const PageRow top = pageRowAt(run, s, s.topRow);
  s.screenRows = con.rows();
  s.screenColumns = con.columns();
  // topRow counts in the old rows, so its line had to be read before they are replaced here.
  s.rows = pageRows(run.viewer.lines, run.viewer.viewerLineCount, s.screenColumns);
  // A top row that began at cell 40 asks for column 41; in rows of 30 cells that is the line's
  // second row.
  s.topRow = std::max(1, pageRowOf(s, top.line, top.first + 1));
  // Kept here because drawPage clears the flag.
  const bool highlighted = s.highlightShown;
  const std::uint8_t attribute = con.attribute();
  drawStatusRow(run, s);
  s.bottomRow = s.topRow + s.screenRows - 2;
  drawPage(run, s);
  if (highlighted) highlightMatch(run, s);
  switch (s.overlay) {
    case ViewerOverlay::findPrompt: drawFindBox(run, s); break;
    case ViewerOverlay::notFound: drawNotFoundBox(run, s); break;
    case ViewerOverlay::none: break;  // the cursor stays parked bottom right
  }
  con.setAttribute(attribute);
}

void runViewer(Run& run) {
  Console& con = run.console;
  ViewerState s;
  s.screenRows = con.rows();
  s.screenColumns = con.columns();
  s.rows = pageRows(run.viewer.lines, run.viewer.viewerLineCount, s.screenColumns);

  ScreenSave save;
  saveScreen(run.console, run.video, save);
  s.savedCursorShape = readCursorShape(run.console, run.video);
  hideCursor(run.console, run.video);
  drawStatusRow(run, s);
  s.topRow = 1;
  s.bottomRow = s.screenRows - 1;
  drawPage(run, s);
  {
    // The viewer follows window changes while it runs, and only then.
    struct ResizeFollower {
      // The destructor removes the handler even when an exception ends the loop; the handler
      // refers to the local s and must not outlive it.
      Console& con;
      ~ResizeFollower() { con.setResizeHandler({}); }
    } follower{con};
    con.setResizeHandler([&run, &s] { redrawViewer(run, s); });
    runKeyLoop(run, s);
  }

  setCursorShape(run.console, run.video, s.savedCursorShape);
  showCursor(run.console, run.video);
  con.setAttribute(kTextAttribute);
  con.clearScreen();
  restoreScreen(run.console, run.video, save);
}

}  // namespace gifscrib
