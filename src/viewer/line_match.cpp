/*
 * Compares the find text with one store line in two ways: matchOnLine by bytes, matchCharacters by
 * folded code points. The find text is a row of keys, which findBytes turns into bytes for the
 * first and keyCharacter into code points for the second. Both count columns from 1, accept a
 * match only after scanColumn and report 0 for none. matchOnLine changes the line while it scans,
 * so nothing else may read that line meanwhile.
 */
#include "viewer/line_match.h"

#include <span>
#include <vector>

#include "screen/cp437.h"
#include "screen/keys.h"
#include "screen/unicode_text.h"

namespace gifscrib {
namespace {

// Bytes outside a to z come back unchanged, so an accented code page 437 letter matches only its
// own byte.
std::uint8_t upcase(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - ('a' - 'A')) : byte;
}

// One character of a line of UTF-8 text: its folded code point and the columns of the
// cell it stands in. A character with combining marks gives one entry per code point.
struct LineCharacter {
  char32_t folded;
  int firstColumn;
  int lastColumn;
};

std::vector<LineCharacter> lineCharacters(const GlyphPool& pool, const ViewerLine& line,
                                          int lineEnd) {
  std::vector<LineCharacter> out;
  for (int column = 1; column <= lineEnd; ++column) {
    const auto k = static_cast<std::size_t>(column - 1);
    const GlyphId glyph = line.glyphs[k];
    // The left half has already given the character with both its columns.
    if (glyph == kWideTail) continue;
    const int last = column + pool.width(glyph) - 1;
    const std::string_view text =
        glyph == kNoGlyph ? cp437Glyph(static_cast<std::uint8_t>(line.chars[k])) : pool.text(glyph);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    for (std::size_t i = 0; i < bytes.size();) {
      const Utf8Char c = decodeUtf8(bytes.subspan(i));
      // With a length of 0 the index would not advance and the loop would not end.
      if (c.length == 0) break;
      out.push_back(LineCharacter{foldCase(c.code), column, last});
      i += c.length;
    }
  }
  return out;
}

}  // namespace

char32_t keyCharacter(char32_t key) {
  if (key >= static_cast<char32_t>(kUnicodeKey)) return key - kUnicodeKey;
  const std::string_view glyph = cp437Glyph(static_cast<std::uint8_t>(key));
  return decodeUtf8(std::span(reinterpret_cast<const std::uint8_t*>(glyph.data()), glyph.size()))
      .code;
}

int lastTextColumn(const ViewerLine& line) {
  // The loader stores a wide character's first byte in both halves, so its right half counts as
  // text here.
  const std::size_t end = line.text().find_last_not_of(' ');
  return end == std::string_view::npos ? 0 : static_cast<int>(end) + 1;
}

// Needs scanColumn below lineEnd and lineEnd at least 1, or the scan would start past the planted
// character; searchLines sees to both. For "thi" on "find the thing", the candidate at column 6
// fails at its third character, the one at column 10 matches, and 12 is returned.
int matchOnLine(ViewerLine& line, int scanColumn, int lineEnd, std::string_view wanted) {
  if (wanted.empty()) return 0;
  char* chars = line.chars.data();
  const int n = static_cast<int>(wanted.size());
  const char first = static_cast<char>(upcase(wanted[0]));
  const char savedChar = chars[lineEnd - 1];
  int column = scanColumn + 1;
  for (;;) {
    chars[lineEnd - 1] = first;
    while (upcase(chars[column - 1]) != static_cast<std::uint8_t>(first)) ++column;
    chars[lineEnd - 1] = savedChar;
    // The scan may have stopped here on the planted character, so the saved one decides, and only
    // a one-character text still fits.
    if (column == lineEnd) return n == 1 && upcase(savedChar) == upcase(first) ? lineEnd : 0;
    int k = 1;
    while (k < n && column + k <= lineEnd && upcase(chars[column + k - 1]) == upcase(wanted[k])) {
      ++k;
    }
    if (k == n) return column + n - 1;
    // The line ended before the text did, so a later candidate would have even less room.
    if (column + k > lineEnd) return 0;
    ++column;
  }
}

std::optional<std::string> findBytes(std::u32string_view text) {
  std::string bytes;
  for (char32_t key : text) {
    if (key >= static_cast<char32_t>(kUnicodeKey)) return std::nullopt;
    bytes += static_cast<char>(key);
  }
  return bytes;
}

std::pair<int, int> matchCharacters(const GlyphPool& pool, const ViewerLine& line, int scanColumn,
                                    int lineEnd, std::u32string_view wanted) {
  const std::vector<LineCharacter> chars = lineCharacters(pool, line, lineEnd);
  std::u32string folded;
  for (char32_t key : wanted) folded += foldCase(keyCharacter(key));
  // An empty text would match at once with k at 0, and chars[i + k - 1] would then lie before the
  // first entry.
  if (folded.empty() || folded.size() > chars.size()) return {0, 0};
  for (std::size_t i = 0; i + folded.size() <= chars.size(); ++i) {
    if (chars[i].firstColumn <= scanColumn) continue;
    std::size_t k = 0;
    while (k < folded.size() && chars[i + k].folded == folded[k]) ++k;
    // Whole cells are reported: two wide characters starting at column 3 give {3, 6}, and a letter
    // found without its combining mark still gives the cell holding both.
    if (k == folded.size()) return {chars[i].firstColumn, chars[i + k - 1].lastColumn};
  }
  return {0, 0};
}

}  // namespace gifscrib
