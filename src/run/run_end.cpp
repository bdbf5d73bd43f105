#include "run/run_end.h"

#include <string>

#include "run/run.h"

namespace gifscrib {

void runtimeError(int code, std::string_view what, std::string_view detail) {
  throw RunEnd{code, "Runtime error " + std::to_string(code) + ": " + std::string(what) + " (" +
                         std::string(detail) + ")"};
}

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
  const bool viewing = s.viewAll || s.viewNumber > 0;
  // The message replaces the search's progress line when the failing request is the
  // first one the all-comments pass runs; otherwise it follows that request's output.
  if (s.viewNumber > k || (!viewing && s.extractNumber > k) ||
      (!viewing && s.extractNumber == 0 && s.removeNumber > k)) {
    clearPreviousRow(run);
  } else {
    run.console.lineEnd();
  }
  const char* request = s.viewNumber > k      ? "to view"
                        : s.extractNumber > k ? "to extract"
                                              : "to remove";
  run.console.writeLine("PROBLEM: Comment number " + std::string(request) + " exceeds number (" +
                        std::to_string(k) + ") of comments present.");
  finish(run);
}

}  // namespace gifscrib
