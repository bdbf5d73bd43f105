// UTF-8 text as the console shows it: strict decoding, the check that decides whether a
// comment is shown as UTF-8 characters at all, how many columns a character takes, the
// characters that are never sent to a terminal as they are, and simple case folding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace gifscrib {

// One decoded character: its code point and the bytes it took; length 0 when the bytes
// at the start are no well-formed UTF-8 (or are cut short).
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;
};

// Decodes the character at the start of bytes: no overlong forms, no surrogates,
// nothing above U+10FFFF.
Utf8Char decodeUtf8(std::span<const std::uint8_t> bytes);
void appendUtf8(std::string& out, char32_t code);

// Reads text in pieces (a comment's sub-blocks) and tells whether the whole is
// well-formed UTF-8 holding at least one character of more than one byte. A character
// may be split between pieces.
class Utf8TextCheck {
 public:
  void take(std::span<const std::uint8_t> piece);
  bool valid() const { return valid_; }  // so far
  // The verdict once every piece has been taken.
  bool isUnicodeText() const { return valid_ && pendingLength_ == 0 && multibyte_; }

 private:
  bool valid_ = true;
  bool multibyte_ = false;
  std::uint8_t pending_[4] = {};
  std::size_t pendingLength_ = 0;
};

enum class CharKind {
  narrow,     // one column
  wide,       // two columns
  combining,  // no column: it goes with the character before it
  standIn,    // never sent as it is: shown as a one-column stand-in
};

// For code points of two or more UTF-8 bytes; single bytes keep their code page 437
// glyphs.
CharKind charKind(char32_t code);

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Unicode simple case folding: the folded form of one character.
char32_t foldCase(char32_t code);

}  // namespace gifscrib
