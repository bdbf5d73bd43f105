/*
 * Checks how one console key event becomes the key codes a DOS program would read, and how code
 * page 437 bytes map to UTF-16 glyphs and back. An event may give no code, one code, or a 0
 * followed by a scan code, and a repeat count multiplies the result. The two tests are linked by
 * the glyph table: a typed character that has a glyph there arrives as its code page byte, and one
 * without arrives as an offset from kUnicodeKey.
 */
#include "screen/console_key_event.h"

#include <gtest/gtest.h>

#include "screen/keys.h"

namespace gifscrib {
namespace {

struct KeyCase {
  const char* name;
  ConsoleKeyEvent key;
  std::vector<int> codes;
};

// Virtual-key codes and scan codes as a PC keyboard reports them.
ConsoleKeyEvent press(unsigned vk, unsigned scan, char32_t ch, unsigned state = 0) {
  // keyDown and repeatCount keep their defaults, which the cases rely on as a key going down once.
  // Releases and repeats are set by hand afterwards.
  ConsoleKeyEvent key;
  key.virtualKeyCode = vk;
  key.virtualScanCode = scan;
  key.character = ch;
  key.controlKeyState = state;
  return key;
}

TEST(DosKeyCodes, ConsoleKeyEventsAsThePcGivesThem) {
  // The same key as in the first case, but going up: it must give no code, or each keystroke would
  // count twice.
  ConsoleKeyEvent released = press('A', 0x1E, U'a');
  released.keyDown = false;
  ConsoleKeyEvent repeated = press(0x22, 0x51, 0);
  // Three repeats of a two-code key must give six codes, with each 0 directly before its scan
  // code; grouping them otherwise would break the pairs a reader expects.
  repeated.repeatCount = 3;
  // Similar events differ in one detail. Alt with a letter gives 0 and a scan code even though the
  // event carries 'x', but right Alt with left Ctrl is how AltGr arrives, and there the character
  // wins. Esc and Enter are known by their key when the character is 0.
  const KeyCase cases[] = {
      {"a letter", press('A', 0x1E, U'a'), {'a'}},
      {"a shifted letter", press('A', 0x1E, U'A', 0x0010), {'A'}},
      {"Enter", press(0x0D, 0x1C, U'\r'), {kKeyEnter}},
      {"Esc", press(0x1B, 0x01, 0x1B), {kKeyEscape}},
      {"Esc without its character, as Wine gives it", press(0x1B, 0x01, 0), {kKeyEscape}},
      {"Enter without its character", press(0x0D, 0x1C, 0), {kKeyEnter}},
      {"Backspace", press(0x08, 0x0E, 0x08), {kKeyBackspace}},
      {"Ctrl-Backspace", press(0x08, 0x0E, 0x7F, kLeftCtrlPressed), {kKeyBackspace}},
      {"Tab", press(0x09, 0x0F, U'\t'), {kKeyTab}},
      {"Ctrl-A", press('A', 0x1E, 0x01, kLeftCtrlPressed), {1}},
      {"Ctrl-@", press('2', 0x03, 0, kLeftCtrlPressed), {0, 0x03}},
      {"e acute by its glyph", press(0xDE, 0x28, U'\u00e9'), {0x82}},
      {"a box-drawing glyph", press(0, 0, U'\u2554'), {0xC9}},
      {"a character without a glyph", press(0, 0, U'\u20ac'), {kUnicodeKey + 0x20AC}},
      {"half of a surrogate pair", press(0, 0, 0xD83D), {0, kScanOther}},
      {"Up", press(0x26, 0x48, 0, 0x0100), {0, kScanUp}},
      {"PgDn", press(0x22, 0x51, 0), {0, kScanPageDown}},
      {"Shift-End", press(0x23, 0x4F, 0, 0x0010), {0, kScanEnd}},
      {"Del", press(0x2E, 0x53, 0), {0, kScanDelete}},
      {"Ctrl-Home", press(0x24, 0x47, 0, kRightCtrlPressed), {0, kScanOther}},
      {"F1", press(0x70, 0x3B, 0), {0, kScanOther}},
      {"Alt-X", press('X', 0x2D, U'x', kLeftAltPressed), {0, kScanOther}},
      {"AltGr gives its character",
       press('Q', 0x10, U'@', kRightAltPressed | kLeftCtrlPressed),
       {'@'}},
      {"Shift alone", press(0x10, 0x2A, 0, 0x0010), {}},
      {"Ctrl alone", press(0x11, 0x1D, 0, kLeftCtrlPressed), {}},
      {"a release", released, {}},
      {"held PgDn", repeated, {0, kScanPageDown, 0, kScanPageDown, 0, kScanPageDown}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.codes, dosKeyCodes(c.key));
  }
}

TEST(Cp437Glyphs, EveryByteHasOneUtf16GlyphAndSpaceIsTheBlank) {
  EXPECT_EQ(0x20, cp437CodeOf(U' '));
  EXPECT_EQ(u'\u263a', cp437GlyphUtf16(0x01));
  EXPECT_EQ(u'\u2302', cp437GlyphUtf16(0x7F));
  // 0xFF shows as a no-break space, not as U+0020, so it stays distinct from byte 0x20 on the way
  // back.
  EXPECT_EQ(u'\u00a0', cp437GlyphUtf16(0xFF));
  // Going to the glyph and back must return the same byte, so no two of these bytes may share a
  // glyph. Byte 0 is left out of the round trip.
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(b, cp437CodeOf(cp437GlyphUtf16(static_cast<std::uint8_t>(b))));
  }
}

}  // namespace
}  // namespace gifscrib
