// Matching the find text against one store line: byte by byte, ignoring the case of a to
// z, for code page 437 text; by characters with simple case folding for UTF-8 comment
// text. Pure functions of the line and the text.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "run/viewer_records.h"
#include "screen/glyph_pool.h"

namespace gifscrib {

// The character of a find-text key: a code page 437 code's glyph, or the code point of
// kUnicodeKey plus it.
char32_t keyCharacter(char32_t key);

// The last column of a line that is not a space; 0 for a line of spaces.
int lastTextColumn(const ViewerLine& line);

// The column of the last character of the leftmost match of `wanted` on the line that
// begins after column `scanColumn` and ends by column `lineEnd`; 0 when there is none.
// The upper-cased first character stands at lineEnd while the scan runs, so the scan for
// a candidate needs no bound check; the line is the same afterwards.
int matchOnLine(ViewerLine& line, int scanColumn, int lineEnd, std::string_view wanted);

// The find text as code page 437 bytes; nullopt when it holds a character the code page
// lacks, which no byte can match.
std::optional<std::string> findBytes(std::u32string_view text);

// The leftmost match on a line of UTF-8 text that begins after column scanColumn and
// ends by column lineEnd, by characters with simple case folding: its first and last
// columns (a wide character's last column is its right half), or {0, 0}.
std::pair<int, int> matchCharacters(const GlyphPool& pool, const ViewerLine& line, int scanColumn,
                                    int lineEnd, std::u32string_view wanted);

}  // namespace gifscrib
