// The viewer's line store: headers written by the comment views and comment text decoded
// from the GIF file's data sub-blocks into lines of 80 columns, at most 700 of them.
#pragma once
#include <cstdint>
#include <string_view>

#include "run/run.h"

namespace gifscrib {

// Sets slots 1 to 700 to blank lines of 80 spaces.
void fillStore(Run& run);
// Puts text into slot `line`, padded with spaces or cut to 80 characters.
void setStoreLine(Run& run, int line, std::string_view text);
// Slot `line`, or an empty line for numbers outside the store.
const ViewerLine& storeLine(const Run& run, int line);

// Decodes the comment whose introducer is at commentStart into the store from line
// textStartLine on: wraps at column 80, ends lines at LF, CR LF and a lone CR, expands
// tabs, drops backspaces, rings the bell for the first BEL of the view (fillStore begins one) and
// shows later ones as their code page 437 character, and stops at line 700. Returns the last line
// in use, the last non-blank one (or 700 when the limit stopped it), which is the store's
// viewerLineCount from then on. Read failures end the run with the run-time error report.
int loadCommentLines(Run& run, std::int64_t commentStart, int textStartLine);

// Prepares the store for the full-screen viewer on a screen of screenRows rows: the
// limit note on line 700 when the store is full, otherwise one blank line more when the
// text fills at least a page, so that the last page ends blank.
void completeForViewing(Run& run, int screenRows);

}  // namespace gifscrib
