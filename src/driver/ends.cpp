/*
 * Ends a run by throwing RunEnd with exit code 0, so the stack unwinds to whoever catches it;
 * problem messages leave through the same finish and the same code.
 */
#include "driver/ends.h"

#include "run_end.h"

namespace gifscrib {

void finish(Run& run) {
  if (run.gifFile) run.gifFile->close();
  if (run.textFile) run.textFile->close();
  throw RunEnd{0, {}};
}

void reportProblem(Run& run, std::string_view line, std::string_view second) {
  run.console.lineEnd();
  run.console.writeLine(line);
  if (!second.empty()) run.console.writeLine(second);
  finish(run);
}

void endRun(Run&) { throw RunEnd{0, {}}; }

void clearPreviousRow(Run& run) {
  Console& con = run.console;
  con.setCursor(con.cursorColumn(), con.cursorRow() - 1);
  con.clearToEndOfRow();
}

}  // namespace gifscrib
