#include "run/run_end.h"

#include <string>

#include "run/first_line.h"
#include "run/run.h"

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

void reportNumberTooHigh(Run& run, int commentsFound) {
  const RunSettings& s = run.settings;
  const int k = commentsFound;
  // The message stands where the failing request's own first line would.
  const Operation failing = s.viewNumber > k      ? Operation::view
                            : s.extractNumber > k ? Operation::extract
                                                  : Operation::remove;
  placeFirstLine(run, Pass::allComments, failing);
  const char* request = failing == Operation::view      ? "to view"
                        : failing == Operation::extract ? "to extract"
                                                        : "to remove";
  run.console.writeLine("PROBLEM: Comment number " + std::string(request) + " exceeds number (" +
                        std::to_string(k) + ") of comments present.");
  finish(run);
}

}  // namespace gifscrib
