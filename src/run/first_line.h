// Where an operation's first line goes. A search leaves its progress line on the row above
// the cursor; the first operation of a pass to write puts its first line in that row's
// place, each later one begins after a line end.
#pragma once
#include "run/run.h"

namespace gifscrib {

// The two passes after the searches, each running its operations in this order.
enum class Pass { lastComment, allComments };
enum class Operation { view, extract, remove };

// Whether op's first line replaces the progress line: true when no operation before it in
// its pass was requested (a requested view, extraction or removal always writes).
bool replacesProgressLine(const RunSettings& s, Pass pass, Operation op);

// Clears the progress line and puts the cursor there, or ends the line, as
// replacesProgressLine decides.
void placeFirstLine(Run& run, Pass pass, Operation op);

}  // namespace gifscrib
