/*
 * Ends a run by throwing RunEnd, with or without closing the run's files first. The problem
 * reports print their message, then go through finishAfterProblem, so the message is on the
 * console before the files are closed and the stack unwinds.
 */
#include "run/run_end.h"

#include <string>

#include "run/first_line.h"
#include "run/run.h"
#include "screen/console_text.h"

namespace gifscrib {

namespace {

// Closes before the throw, not during unwinding, where a failed close goes unreported.
[[noreturn]] void closeFilesAndEnd(Run& run, int exitCode) {
  if (run.gifFile) run.gifFile->close();
  if (run.textFile) run.textFile->close();
  throw RunEnd{exitCode, {}};
}

}  // namespace

void finish(Run& run) { closeFilesAndEnd(run, 0); }

void finishAfterProblem(Run& run) { closeFilesAndEnd(run, kProblemExitCode); }

void reportProblem(Run& run, std::string_view line, std::string_view second) {
  run.console.lineEnd();
  writeTextLine(run.console, line);
  if (!second.empty()) writeTextLine(run.console, second);
  finishAfterProblem(run);
}

void endRun(Run&) { throw RunEnd{0, {}}; }

void endRunAfterProblem(Run&) { throw RunEnd{kProblemExitCode, {}}; }

void clearPreviousRow(Run& run) {
  Console& con = run.console;
  // On row 1 setCursor clamps row 0 back to 1, so the current row is cleared.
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
  finishAfterProblem(run);
}

}  // namespace gifscrib
