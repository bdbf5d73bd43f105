/*
 * Draws a search's header and progress line, and takes the user's abort at its end. The header
 * leaves its cursor position and height in the run; the progress line is drawn at that position,
 * and the height tells how many rows to clear afterwards. The header must therefore be written
 * before either is used.
 */
#include "locate/search_screen.h"

#include <algorithm>
#include <cstring>

#include "run/run_end.h"
#include "screen/console_text.h"

namespace gifscrib {

void writeSearchHeader(Run& run, std::string_view what) {
  Console& con = run.console;
  con.lineEnd();
  const int top = con.cursorRow();
  const long long scrolled = con.rowsScrolled();
  con.write("Searching for ");
  con.write(what);
  con.write(" in ");
  writeText(con, run.settings.gifName);
  con.writeLine(" (Spacebar aborts) ... ");
  run.searchCursorX = con.cursorColumn();
  run.searchCursorY = con.cursorRow();
  // Rows the header scrolled off the top were rows it took.
  run.searchHeaderRows =
      std::max(1, run.searchCursorY - top + static_cast<int>(con.rowsScrolled() - scrolled));
}

void returnToHeaderLine(Run& run) {
  Console& con = run.console;
  const int progressRow = con.cursorRow() - 1;
  const int top = std::max(1, progressRow - run.searchHeaderRows);
  // Bottom to top, so the cursor ends on the header's first row. With a one-row header on row 5
  // and progress on row 6, the cursor comes in on row 7 and rows 6 and 5 are cleared.
  for (int row = progressRow; row >= top; --row) {
    con.setCursor(1, row);
    con.clearToEndOfRow();
  }
}

void ProgressLine::show(std::int64_t first, std::int64_t last, std::int64_t fileSize) {
  // Built without allocating. Offsets and sizes are 64-bit, so (offset + 1) * 100 cannot
  // overflow for any file.
  static constexpr std::string_view kText = "Examining specified GIF file: ";
  static_assert(kText.size() + 9 == kLength);
  char line[kLength];
  std::memcpy(line, kText.data(), kText.size());
  char* at = line + kText.size();
  const auto putPercent = [&at](std::int64_t percent) {
    at[0] = percent >= 100 ? static_cast<char>('0' + percent / 100) : ' ';
    at[1] = percent >= 10 ? static_cast<char>('0' + percent / 10 % 10) : ' ';
    at[2] = static_cast<char>('0' + percent % 10);
    at += 3;
  };
  // fileSize must not be zero. Bytes 0 to 65535 of 200000 give "  0- 32 %".
  putPercent((first + 1) * 100 / fileSize);
  *at++ = '-';
  putPercent((last + 1) * 100 / fileSize);
  *at++ = ' ';
  *at++ = '%';
  Console& con = run_.console;
  // A smaller window may have moved the progress row up (see Console::resize).
  if (const long long dropped = con.rowsDroppedByResize(); dropped != droppedSeen_) {
    run_.searchCursorY =
        static_cast<int>(std::max<long long>(1, run_.searchCursorY - (dropped - droppedSeen_)));
    droppedSeen_ = dropped;
    // No longer matches the cursor's column, so the line is drawn again even if its text is
    // unchanged.
    shownColumn_ = 0;
  }
  if (con.cursorColumn() == shownColumn_ && con.cursorRow() == shownRow_ &&
      std::memcmp(line, shown_, kLength) == 0) {
    return;
  }
  // Keeps one column free after the text: from column 1 the 39 characters need 40 columns.
  const bool fits = run_.searchCursorX + static_cast<int>(kLength) <= con.columns();
  if (fits) {
    con.setCursor(run_.searchCursorX, run_.searchCursorY);
    con.write(std::string_view(line, kLength));
    con.clearToEndOfRow();
  } else {
    con.placeText(run_.searchCursorX, run_.searchCursorY, std::string_view(line, kLength));
  }
  std::memcpy(shown_, line, kLength);
  shownColumn_ = con.cursorColumn();
  shownRow_ = con.cursorRow();
}

void endSearch(Run& run) {
  Console& con = run.console;
  con.lineEnd();
  if (con.keyWaiting()) {
    con.writeLine("Abort chosen.");
    finish(run);
  }
}

}  // namespace gifscrib
