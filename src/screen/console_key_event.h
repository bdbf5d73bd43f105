// A key as the Windows console reports it (a key event record's fields), made into the
// PC key codes Console::readKey gives. Plain values, so it is tested on every host.
#pragma once
#include <cstdint>
#include <vector>

namespace gifscrib {

// The console's control-key state bits that matter here (the values Windows uses).
inline constexpr unsigned kRightAltPressed = 0x0001;
inline constexpr unsigned kLeftAltPressed = 0x0002;
inline constexpr unsigned kRightCtrlPressed = 0x0004;
inline constexpr unsigned kLeftCtrlPressed = 0x0008;

struct ConsoleKeyEvent {
  bool keyDown = true;
  unsigned repeatCount = 1;
  unsigned virtualKeyCode = 0;
  unsigned virtualScanCode = 0;
  char32_t character = 0;  // the UTF-16 character the key gave, 0 for none
  unsigned controlKeyState = 0;
};

// The codes the key gives, as on the PC and as the terminal console gives them: a
// character key its code page 437 code (Backspace and Ctrl-Backspace 8), a character the
// code page lacks kUnicodeKey plus its code point, the cursor block keys 0 then their scan
// code (with Shift too), every other key without a character (function keys, Ctrl or Alt
// with a key) 0 then kScanOther; once per repeat. Key releases and modifier keys alone
// give nothing.
std::vector<int> dosKeyCodes(const ConsoleKeyEvent& key);

// The code page 437 code whose glyph is the character, or -1 (space is 0x20, not 0).
int cp437CodeOf(char32_t character);

// The glyph of a code page 437 byte as one UTF-16 character (every glyph is one).
char16_t cp437GlyphUtf16(std::uint8_t byte);

}  // namespace gifscrib
