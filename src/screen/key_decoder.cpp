#include "screen/key_decoder.h"

#include <string_view>
#include <vector>

#include "screen/cp437.h"
#include "screen/unicode_text.h"

namespace gifscrib {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kLongestSequence = 32;

DecodedKey character(int code, std::size_t consumed) {
  return DecodedKey{DecodedKey::Status::done, consumed, {code, 0}, 1};
}
DecodedKey extended(int scan, std::size_t consumed) {
  return DecodedKey{DecodedKey::Status::done, consumed, {0, scan}, 2};
}
DecodedKey ignored(std::size_t consumed) {
  return DecodedKey{DecodedKey::Status::done, consumed, {0, 0}, 0};
}
// A start that may still grow; once the input is idle it is taken whole as a key
// without a character.
DecodedKey cutShort(std::span<const std::uint8_t> bytes, InputPause pause) {
  if (pause == InputPause::mayFollow) return DecodedKey{};
  return extended(kScanOther, bytes.size());
}

int letterKey(std::uint8_t final) {
  switch (final) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    default: return kScanOther;
  }
}

int tildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4:
    case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    default: return kScanOther;
  }
}

// The numeric parameters of a sequence ("1;5" gives 1 and 5; an empty one is 0).
std::vector<int> parameters(std::span<const std::uint8_t> text) {
  std::vector<int> numbers(1, 0);
  for (std::uint8_t c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 10000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// Shift alone leaves a cursor key as it is, as on the PC; Ctrl and Alt make other keys.
bool plainOrShifted(const std::vector<int>& numbers) {
  return numbers.size() < 2 || numbers[1] <= 2;
}

// ESC [ ... : parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, a final byte
// 0x40-0x7E. The Linux console's function keys are ESC [ [ and one letter.
DecodedKey controlSequence(std::span<const std::uint8_t> bytes, InputPause pause) {
  if (bytes.size() > 2 && bytes[2] == '[') {
    if (bytes.size() < 4) return cutShort(bytes, pause);
    return extended(kScanOther, 4);
  }
  // An over-long sequence is cut at the same byte however the terminal's reads split it.
  std::size_t i = 2;
  while (i < bytes.size() && i < kLongestSequence && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::size_t parameterEnd = i;
  while (i < bytes.size() && i < kLongestSequence && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i >= kLongestSequence) return extended(kScanOther, i);
  if (i == bytes.size()) return cutShort(bytes, pause);
  const std::uint8_t final = bytes[i];
  if (final < 0x40 || final > 0x7E) return extended(kScanOther, i);  // broken off

  const auto parameterText = bytes.subspan(2, parameterEnd - 2);
  const bool privateMarker = !parameterText.empty() && parameterText[0] >= 0x3C;
  const bool intermediates = parameterEnd != i;
  if (final == 'R' && !parameterText.empty()) return ignored(i + 1);  // a cursor-position answer
  if (privateMarker || intermediates) return extended(kScanOther, i + 1);
  const std::vector<int> numbers = parameters(parameterText);
  if (!plainOrShifted(numbers)) return extended(kScanOther, i + 1);
  if (final == '~') return extended(tildeKey(numbers[0]), i + 1);
  return extended(letterKey(final), i + 1);
}

// ESC O and one final byte (cursor keys in application mode, F1 to F4), possibly with a
// modifier number before the final byte.
DecodedKey singleShift(std::span<const std::uint8_t> bytes, InputPause pause) {
  std::size_t i = 2;
  while (i < bytes.size() && i < kLongestSequence &&
         ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
    ++i;
  }
  if (i >= kLongestSequence) return extended(kScanOther, i);
  if (i == bytes.size()) return cutShort(bytes, pause);
  const std::uint8_t final = bytes[i];
  if (final < 0x40 || final > 0x7E) return extended(kScanOther, i);
  std::vector<int> numbers = parameters(bytes.subspan(2, i - 2));
  if (i > 2 && numbers.size() == 1) numbers.insert(numbers.begin(), 1);  // ESC O 2 A
  if (!plainOrShifted(numbers)) return extended(kScanOther, i + 1);
  return extended(letterKey(final), i + 1);
}

DecodedKey escape(std::span<const std::uint8_t> bytes, InputPause pause) {
  if (bytes.size() == 1) {
    if (pause == InputPause::mayFollow) return DecodedKey{};
    return character(kKeyEscape, 1);
  }
  const std::uint8_t next = bytes[1];
  if (next == '[') return controlSequence(bytes, pause);
  if (next == 'O') return singleShift(bytes, pause);
  if (next >= 0x20 && next <= 0x7E) return extended(kScanOther, 2);  // Alt and a key
  return character(kKeyEscape, 1);  // Esc, then whatever the next byte is on its own
}

// The code page 437 code of a UTF-8 character, or -1 when the code page has none.
int cp437Code(std::span<const std::uint8_t> utf8) {
  const std::string_view text(reinterpret_cast<const char*>(utf8.data()), utf8.size());
  for (int code = 1; code < 256; ++code) {
    if (cp437Glyph(static_cast<std::uint8_t>(code)) == text) return code;
  }
  return -1;
}

DecodedKey utf8Character(std::span<const std::uint8_t> bytes, InputPause pause) {
  const std::uint8_t lead = bytes[0];
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0) return extended(kScanOther, 1);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return cutShort(bytes, pause);
    if ((bytes[i] & 0xC0) != 0x80) return extended(kScanOther, i);
  }
  const int code = cp437Code(bytes.first(length));
  if (code >= 0) return character(code, length);
  const Utf8Char decoded = decodeUtf8(bytes.first(length));
  if (decoded.length != length) return extended(kScanOther, length);
  return character(kUnicodeKey + static_cast<int>(decoded.code), length);
}

}  // namespace

DecodedKey decodeKey(std::span<const std::uint8_t> bytes, InputPause pause) {
  if (bytes.empty()) return DecodedKey{};
  const std::uint8_t first = bytes[0];
  if (first == kEsc) return escape(bytes, pause);
  if (first == 0x7F || first == 0x08) return character(8, 1);
  if (first == 0x00) return extended(0x03, 1);  // Ctrl-@, as the PC gives it
  if (first >= 0x80) return utf8Character(bytes, pause);
  return character(first, 1);
}

}  // namespace gifscrib
