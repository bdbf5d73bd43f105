/*
 * Decides from the settings alone where an operation's first line goes, so nothing has to record
 * what was written before it.
 */
#include "run/first_line.h"

#include "run/run_end.h"

namespace gifscrib {

bool replacesProgressLine(const RunSettings& s, Pass pass, Operation op) {
  const bool viewed = pass == Pass::lastComment ? s.viewLast != 0 : s.viewNumber > 0 || s.viewAll;
  // With viewLast and extractLast both set, the extraction comes second and starts after a line
  // end.
  const bool extracted = pass == Pass::lastComment ? s.extractLast != 0 : s.extractNumber > 0;
  switch (op) {
    case Operation::view: return true;
    case Operation::extract: return !viewed;
    case Operation::remove: return !viewed && !extracted;
  }
  return true;
}

void placeFirstLine(Run& run, Pass pass, Operation op) {
  if (replacesProgressLine(run.settings, pass, op)) {
    clearPreviousRow(run);
  } else {
    run.console.lineEnd();
  }
}

}  // namespace gifscrib
