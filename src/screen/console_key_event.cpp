#include "screen/console_key_event.h"

#include <array>

#include "screen/cp437.h"
#include "screen/keys.h"

namespace gifscrib {
namespace {

// Decodes the one character of a glyph's UTF-8 form.
char16_t decodeGlyph(std::string_view utf8) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return static_cast<char16_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
  return static_cast<char16_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
}

const std::array<char16_t, 256>& glyphTable() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = decodeGlyph(cp437Glyph(static_cast<std::uint8_t>(b)));
    return t;
  }();
  return table;
}

bool isModifierAlone(unsigned vk) {
  switch (vk) {
    case 0x10:  // Shift
    case 0x11:  // Ctrl
    case 0x12:  // Alt
    case 0x14:  // Caps Lock
    case 0x5B:  // the Windows keys
    case 0x5C:
    case 0x90:  // Num Lock
    case 0x91:  // Scroll Lock
    case 0xA0:  // left and right Shift, Ctrl, Alt
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5: return true;
    default: return false;
  }
}

bool isCursorBlockScan(unsigned scan) {
  switch (scan) {
    case kScanUp:
    case kScanDown:
    case kScanLeft:
    case kScanRight:
    case kScanHome:
    case kScanEnd:
    case kScanPageUp:
    case kScanPageDown:
    case kScanInsert:
    case kScanDelete: return true;
    default: return false;
  }
}

// The codes of one press.
std::vector<int> onePress(const ConsoleKeyEvent& key) {
  const bool alt = (key.controlKeyState & (kLeftAltPressed | kRightAltPressed)) != 0;
  const bool ctrl = (key.controlKeyState & (kLeftCtrlPressed | kRightCtrlPressed)) != 0;
  if (key.character != 0) {
    // AltGr reports itself as Ctrl and Alt together and gives a character of its own.
    if (alt && !ctrl) return {0, kScanOther};
    if (key.character == 0x7F) return {kKeyBackspace};
    if (key.character < 0x20) return {static_cast<int>(key.character)};
    const int code = cp437CodeOf(key.character);
    if (code >= 0) return {code};
    // A character beyond the code page, as a UTF-8 terminal's; half of a surrogate pair
    // is no character.
    if (key.character >= 0xD800 && key.character <= 0xDFFF) return {0, kScanOther};
    return {kUnicodeKey + static_cast<int>(key.character)};
  }
  // The keys whose character some consoles leave out (Wine's gives Esc without it).
  switch (key.virtualKeyCode) {
    case 0x08: return {kKeyBackspace};
    case 0x09: return {kKeyTab};
    case 0x0D: return {kKeyEnter};
    case 0x1B: return {kKeyEscape};
    default: break;
  }
  if (ctrl && key.virtualKeyCode == '2') return {0, 0x03};  // Ctrl-@, as the PC gives it
  if (!alt && !ctrl && isCursorBlockScan(key.virtualScanCode)) {
    return {0, static_cast<int>(key.virtualScanCode)};
  }
  return {0, kScanOther};
}

}  // namespace

char16_t cp437GlyphUtf16(std::uint8_t byte) { return glyphTable()[byte]; }

int cp437CodeOf(char32_t character) {
  if (character == U' ') return 0x20;
  const std::array<char16_t, 256>& table = glyphTable();
  for (int b = 1; b < 256; ++b) {
    if (table[b] == character) return b;
  }
  return -1;
}

std::vector<int> dosKeyCodes(const ConsoleKeyEvent& key) {
  if (!key.keyDown || isModifierAlone(key.virtualKeyCode)) return {};
  const std::vector<int> press = onePress(key);
  std::vector<int> codes;
  for (unsigned i = 0; i < (key.repeatCount == 0 ? 1 : key.repeatCount); ++i) {
    codes.insert(codes.end(), press.begin(), press.end());
  }
  return codes;
}

}  // namespace gifscrib
