#include "locate/search_screen.h"

#include "driver/ends.h"

namespace gifscrib {

void writeSearchHeader(Run& run, std::string_view what) {
  Console& con = run.console;
  con.lineEnd();
  con.write("Searching for ");
  con.write(what);
  con.write(" in ");
  con.write(run.settings.gifName);
  con.writeLine(" (Spacebar aborts) ... ");
  run.searchCursorX = con.cursorColumn();
  run.searchCursorY = con.cursorRow();
}

std::string percentText(std::int64_t percent) {
  std::string digits = std::to_string(percent);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits;
}

void showProgress(Run& run, std::int64_t first, std::int64_t last, std::int64_t fileSize) {
  // Offsets and sizes are 64-bit, so (offset + 1) * 100 cannot overflow for any file.
  const std::string line = "Examining specified GIF file: " +
                           percentText((first + 1) * 100 / fileSize) + "-" +
                           percentText((last + 1) * 100 / fileSize) + " %";
  Console& con = run.console;
  con.setCursor(run.searchCursorX, run.searchCursorY);
  con.write(line);
  con.clearToEndOfRow();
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
