// The characters beyond code page 437 that console cells and store lines can show, each
// kept once as its UTF-8 text (a character and the combining marks that go with it) and
// its width in columns. Cells refer to them by a small number.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gifscrib {

using GlyphId = std::uint16_t;

// The cell shows the code page 437 glyph of its byte: every cell but those of UTF-8 text.
inline constexpr GlyphId kNoGlyph = 0;
// U+FFFD, the stand-in for what is never sent to a terminal as it is.
inline constexpr GlyphId kReplacementGlyph = 1;
// The right half of a two-column glyph, which stands in the cell to its left.
inline constexpr GlyphId kWideTail = 0xFFFF;

class GlyphPool {
 public:
  GlyphPool();

  // The number for utf8 shown in width columns (1 or 2); kReplacementGlyph once the pool
  // is full.
  GlyphId intern(std::string_view utf8, int width);
  std::string_view text(GlyphId id) const;  // empty for kNoGlyph and kWideTail
  int width(GlyphId id) const;              // 1 for kNoGlyph, 0 for kWideTail
  // True when a terminal's cursor is known to move on by the glyph's width: one column,
  // a single character.
  bool plainAdvance(GlyphId id) const;

 private:
  struct Entry {
    std::string text;
    int width;
  };
  std::vector<Entry> entries_;  // index = id; entry 0 unused
  std::map<std::string, GlyphId, std::less<>> ids_;
};

}  // namespace gifscrib
