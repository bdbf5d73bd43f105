// Messages that may hold file names. On a console that shows Unicode, with the host's
// names in UTF-8, a message that is well-formed UTF-8 holding a character beyond ASCII is
// shown as its characters, as UTF-8 comment text is; every other message byte by byte,
// each as its code page 437 glyph.
#pragma once
#include <string_view>

#include "screen/console.h"
#include "screen/unicode_text.h"

namespace gifscrib {

// Writes text at the cursor as Console::write does, its characters as described above.
void writeText(Console& con, std::string_view text);
// The same, then a line end.
void writeTextLine(Console& con, std::string_view text);

// Writes one UTF-8 character (its bytes, of the given kind) as its cell: a stand-in glyph,
// a combining mark joined to the cell before it when joins (else on a blank of its own),
// a narrow or a wide glyph.
void writeCharacter(Console& con, CharKind kind, std::string_view bytes, bool joins);

// Whether writeText shows this text as UTF-8 characters on this console.
bool showsAsUtf8(const Console& con, std::string_view text);

// The columns text takes when writeText shows it (its bytes when they are not shown as
// characters).
int textColumns(const Console& con, std::string_view text);

}  // namespace gifscrib
