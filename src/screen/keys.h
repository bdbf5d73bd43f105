// The key codes Console::readKey gives: a key with a character gives its code page 437
// code, a key without one gives 0 and then its scan code.
#pragma once

namespace gifscrib {

// Character keys the program acts on.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyCtrlZ = 26;
// A character key whose character has no code page 437 code gives kUnicodeKey plus its
// code point (a UTF-8 terminal only); no key table of the program uses these codes.
inline constexpr int kUnicodeKey = 0x1000000;

// Scan codes of the keys without a character that the program acts on.
inline constexpr int kScanUp = 0x48;
inline constexpr int kScanDown = 0x50;
inline constexpr int kScanLeft = 0x4B;
inline constexpr int kScanRight = 0x4D;
inline constexpr int kScanHome = 0x47;
inline constexpr int kScanEnd = 0x4F;
inline constexpr int kScanPageUp = 0x49;
inline constexpr int kScanPageDown = 0x51;
inline constexpr int kScanInsert = 0x52;
inline constexpr int kScanDelete = 0x53;
// Second code of every other key without a character (function keys, Alt combinations,
// sequences not known): no key table of the program uses it.
inline constexpr int kScanOther = 0xFF;

}  // namespace gifscrib
