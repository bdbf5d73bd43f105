/*
 * Draws pages of the line store on the whole screen and scrolls or searches them by key until Q or
 * Esc. runViewer saves the screen, draws the first page, hands over to runKeyLoop and puts the
 * screen back at the end. One ViewerState carries the page bounds and the find state between the
 * key loop, the find command and the redraw that the console's resize handler calls. Whoever moves
 * the page sets topLine and bottomLine first; drawPage then draws from them.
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
  const std::string top = std::to_string(s.topLine);
  const std::string bottom = std::to_string(s.bottomLine);
  std::string indicator = " Ln " + top + "-" + bottom;
  const int digits = static_cast<int>(top.size() + bottom.size());
  // Pads to 12 columns so that shorter numbers wipe out longer ones: for 1-24 the fixed characters
  // take 5, the digits 3 and the padding 4.
  indicator.append(static_cast<std::size_t>(std::max(0, 7 - digits)), ' ');
  run.console.setAttribute(kBarAttribute);
  run.console.placeText(1, s.screenRows, indicator);
  run.console.setAttribute(kTextAttribute);
}

// One key of the page table; false when its condition does not hold and nothing moves.
bool movePage(ViewerState& s, int scanCode, int lineCount) {
  const int page = s.screenRows - 1;
  const int lastTop = lineCount - s.screenRows + 2;
  switch (scanCode) {
    case kScanUp:
    case kScanPageUp: {
      if (s.topLine <= 1) return false;
      const int step = scanCode == kScanUp ? 1 : page;
      s.topLine = std::max(s.topLine - step, 1);
      // Each end has its own floor, so that a shortened step still leaves a full page: from 10-33,
      // Page Up goes to 1-24, not to 1-9.
      s.bottomLine = std::max(s.bottomLine - step, page);
      return true;
    }
    case kScanDown:
    case kScanPageDown: {
      if (s.bottomLine >= lineCount) return false;
      const int step = scanCode == kScanDown ? 1 : page;
      s.topLine = std::min(s.topLine + step, lastTop);
      s.bottomLine = std::min(s.bottomLine + step, lineCount);
      return true;
    }
    case kScanHome:
      if (s.topLine <= 1) return false;
      s.topLine = 1;
      s.bottomLine = page;
      return true;
    case kScanEnd:
      if (s.bottomLine >= lineCount) return false;
      s.topLine = lastTop;
      s.bottomLine = lineCount;
      return true;
    default: return false;
  }
}

void runKeyLoop(Run& run, ViewerState& s) {
  Console& con = run.console;
  for (;;) {
    int code = con.readKey();
    // Code 0 announces an extended key, whose scan code is the next read; left unread, it would be
    // taken for a character.
    if (code == 0) {
      s.findPressed = false;
      s.repeatPressed = false;
      if (movePage(s, con.readKey(), run.viewer.viewerLineCount)) drawPage(run, s);
      continue;
    }
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    s.findPressed = code == 'F';
    s.repeatPressed = code == 'R';
    // F forgets the last match, and so does R without a stored text; R with one keeps the match
    // position for findCommand.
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

void drawStoreRow(Run& run, const ViewerState& s, int row, int line) {
  if (row < 1 || row > s.screenRows - 1) return;
  const ViewerLine& text = storeLine(run, line);
  run.console.placeGlyphs(1, row, storeCells(text));
  // A line as wide as the screen leaves no column to clear, and length + 1 would lie beyond the
  // row.
  if (text.length < s.screenColumns) {
    run.console.setCursor(text.length + 1, row);
    run.console.clearToEndOfRow();
  }
}

void drawPage(Run& run, ViewerState& s) {
  s.highlightShown = false;
  run.console.setAttribute(kTextAttribute);
  for (int line = s.topLine; line <= s.bottomLine; ++line) {
    drawStoreRow(run, s, line - s.topLine + 1, line);
  }
  // Cut only after drawing, so that rows past the text are written over too: with 20 lines in use
  // and a page of 1-24, rows 21 to 24 are drawn and bottomLine becomes 20.
  s.bottomLine = std::min(s.bottomLine, run.viewer.viewerLineCount);
  drawLineIndicator(run, s);
  run.console.setCursor(s.screenColumns, s.screenRows);
}

void redrawViewer(Run& run, ViewerState& s) {
  Console& con = run.console;
  s.screenRows = con.rows();
  s.screenColumns = con.columns();
  const bool highlighted = s.highlightShown;
  const std::uint8_t attribute = con.attribute();
  drawStatusRow(run, s);
  // The same top line; the page keys go by the new page height from here on.
  s.bottomLine = s.topLine + s.screenRows - 2;
  drawPage(run, s);
  // Works from the copy taken above, because drawPage resets highlightShown.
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

  ScreenSave save;
  saveScreen(run.console, run.video, save);
  s.savedCursorShape = readCursorShape(run.console, run.video);
  hideCursor(run.console, run.video);
  drawStatusRow(run, s);
  s.topLine = 1;
  s.bottomLine = s.screenRows - 1;
  drawPage(run, s);
  {
    // The viewer follows window changes while it runs, and only then.
    struct ResizeFollower {
      Console& con;
      // Removes the handler however the key loop ends, since it refers to the local state and
      // would draw the viewer over the screen restored below.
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
