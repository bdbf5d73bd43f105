// What the comment viewer keeps for the whole run: the line store that headers and
// comment text are decoded into, and the state that carries over from one comment load
// or find prompt to the next.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gifscrib {

inline constexpr int kLineWidth = 80;
inline constexpr int viewerLineLimit = 700;
inline constexpr int findTextMax = 30;

// One store line: a length-prefixed text of at most 80 bytes, shown through code page
// 437. Every line a view writes has length 80; only the limit note is shorter. A line of
// UTF-8 comment text also holds, per column, the character shown instead of the byte: a
// number of the console's glyph pool (0 for the byte's own glyph, 0xFFFF for the right
// half of a two-column character); its bytes then are the characters' first bytes.
struct ViewerLine {
  std::uint8_t length = 0;
  std::array<char, kLineWidth> chars{};
  std::array<std::uint16_t, kLineWidth> glyphs{};
  bool unicode = false;  // UTF-8 comment text stands on it: find matches by characters

  std::string_view text() const { return {chars.data(), length}; }
  bool isBlank() const {
    return length == kLineWidth && text().find_first_not_of(' ') == std::string_view::npos;
  }
};

// Slots 1 to 701 (slot 0 unused). Slot 701 is never written and stays empty.
using ViewerLines = std::array<ViewerLine, viewerLineLimit + 2>;

struct ViewerRecords {
  ViewerLines lines{};
  int viewerLineCount = 0;  // number of the last line in use
  // Characters and tabs placed since the last line end, modulo 256. Never reset when a
  // new comment begins, so it carries over from one comment of the run to the next.
  std::uint8_t charsSinceBreak = 0;
  // The bell has rung for a BEL of this view's text: later BELs stand as characters.
  bool bellRung = false;

  // The find text, at most findTextMax characters, kept from one prompt to the next: key
  // codes, code page 437 codes or kUnicodeKey plus a code point (see screen/keys.h).
  std::u32string findText;
  bool insertMode = true;

  int inlineThreshold = 0;  // a store of fewer lines is listed under the command
  std::string lastMarkText;
  std::string numberMarkText;
  std::string allMarkText;
  std::string countWord;
};

}  // namespace gifscrib
