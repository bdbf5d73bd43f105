// The full-screen viewer: a page of the line store with a status row at the bottom,
// scrolled with the cursor keys (or Space, B, J and K), searched with F and R (or / and
// N), left with Q or Esc. It takes over the whole screen and gives it back, with the
// cursor, exactly as it found it. In a window narrower than a store line, each line
// wraps onto as many rows as it needs (see page_rows.h).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "run/run.h"
#include "viewer/page_rows.h"

namespace gifscrib {

inline constexpr std::uint8_t kTextAttribute = 0x07;
inline constexpr std::uint8_t kBarAttribute = 0x70;     // status row and boxes
inline constexpr std::uint8_t kBrightAttribute = 0x7F;  // key letters and a found text

// What the viewer shows over its page while it waits for a key.
enum class ViewerOverlay { none, findPrompt, notFound };

// One run of the viewer: the page shown and the find state.
struct ViewerState {
  int screenRows = 25;  // text rows 1 to screenRows - 1, then the status row
  int screenColumns = 80;
  // The store's lines as rows at the window's width; the page shows rows topRow to
  // bottomRow (1-based; from 80 columns up row n is store line n).
  std::vector<PageRow> rows;
  int topRow = 1;
  int bottomRow = 0;
  std::uint16_t savedCursorShape = 0;
  bool findPressed = false;
  bool repeatPressed = false;
  int foundLine = 0;         // line of the last match, 0 = none
  int foundColumn = 0;       // column of its last character, 0 = none
  int foundFirstColumn = 0;  // column of its first character, 0 = not known
  bool notFound = false;
  // What a redraw at a new window size needs to put back.
  ViewerOverlay overlay = ViewerOverlay::none;
  int entryPosition = 1;        // the find prompt's, 1 to findTextMax + 1
  int notFoundTop = 0;          // the not-found box's top row
  bool highlightShown = false;  // the last match is highlighted on the page
};

// Runs the viewer on the current store until the user leaves it.
void runViewer(Run& run);

// Draws rows topRow to bottomRow on screen rows 1 on (bottomRow is then cut back to the
// last row in use) and the line indicator (the store lines of the first and last row
// shown), and parks the cursor bottom right.
void drawPage(Run& run, ViewerState& state);

// Redraws the whole viewer at the console's present size (after a window change): the
// status row on the new bottom row, the page from the same top line, and the highlight,
// the find prompt or the not-found box that was shown.
void redrawViewer(Run& run, ViewerState& state);

// Page row `pageRow` (a row past the last stands for the blank store line after it).
PageRow pageRowAt(const Run& run, const ViewerState& state, int pageRow);
// The page row that shows column `column` (1-based) of store line `line`; 0 for line 0.
int pageRowOf(const ViewerState& state, int line, int column);

// Writes page row `pageRow` on screen row `row` from column 1, the rest of the row
// cleared. Rows outside the text rows are left alone.
void drawPageRow(Run& run, const ViewerState& state, int row, int pageRow);

// A store line as console cells (their attributes left as made): its bytes, and the
// characters of UTF-8 text.
std::vector<Cell> storeCells(const ViewerLine& line);

}  // namespace gifscrib
