/*
 * Exercises the text helpers of the screen code on literal inputs: a UTF-8 check fed in pieces,
 * the kind of a character, case folding and the locale choice. The cases call the helpers
 * directly, with no console or environment involved, so the locale names are passed in as
 * arguments. Failures are reported through EXPECT macros, so one wrong entry does not hide those
 * after it.
 */
#include "screen/unicode_text.h"

#include <gtest/gtest.h>

#include "platform/terminal.h"

namespace gifscrib {
namespace {

// The span borrows the string's storage, so the string must outlive its use; the case table keeps
// the pieces alive here.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(Utf8TextCheck, TakesTheTextWholeAcrossPieces) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool unicode;
  };
  const Case cases[] = {
      {"ascii only has no multi-byte character", {"plain text"}, false},
      {"one accent", {"caf\xc3\xa9"}, true},
      {"split after the lead byte", {"caf\xc3", "\xa9"}, true},
      {"four bytes split three ways", {"\xf0\x9f", "\x98", "\x80!"}, true},
      {"latin-1 byte", {"caf\xe9"}, false},
      {"overlong form", {"\xc0\xaf"}, false},
      {"a surrogate", {"\xed\xa0\x80"}, false},
      {"cut short at the end", {"ok \xe6\xbc"}, false},
      {"broken across pieces", {"\xe6", "a"}, false},
      {"valid, then broken later", {"\xc3\xa9", "\xff"}, false},
      {"empty pieces", {"", "\xc3\xa9", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The check carries state between pieces, so every case gets a fresh one: after "caf\xc3" it
    // still has to wait for the continuation byte that opens the next piece.
    Utf8TextCheck check;
    for (const std::string& piece : c.pieces) check.take(bytesOf(piece));
    EXPECT_EQ(c.unicode, check.isUnicodeText());
  }
}

TEST(CharKind, FromTheUnicodeTables) {
  EXPECT_EQ(CharKind::narrow, charKind(0xE9));    // é
  EXPECT_EQ(CharKind::narrow, charKind(0x2014));  // em dash (ambiguous width: one)
  EXPECT_EQ(CharKind::wide, charKind(0x6F22));    // a CJK ideograph
  EXPECT_EQ(CharKind::wide, charKind(0x1F600));   // an emoji
  EXPECT_EQ(CharKind::wide, charKind(0xFF21));    // fullwidth A
  EXPECT_EQ(CharKind::combining, charKind(0x0301));
  // Some of these take no column, just like U+0301, yet the expected kind is standIn and not
  // combining.
  for (char32_t unsafe : {0x85, 0x9B, 0x200E, 0x200F, 0x061C, 0x202A, 0x202E, 0x2066, 0x2069,
                          0x200B, 0x200D, 0xFEFF, 0x00AD, 0x2028, 0xFE0F, 0x0378}) {
    EXPECT_EQ(CharKind::standIn, charKind(unsafe)) << std::hex << static_cast<unsigned>(unsafe);
  }
}

TEST(FoldCase, SimpleFoldsOfLatinGreekAndCyrillic) {
  EXPECT_EQ(U'a', foldCase(U'A'));
  EXPECT_EQ(U'\u00FC', foldCase(U'\u00DC'));  // Ü
  EXPECT_EQ(U'\u0151', foldCase(U'\u0150'));  // Ő, Latin Extended-A
  EXPECT_EQ(U's', foldCase(U'\u017F'));       // long s
  EXPECT_EQ(U'\u03C3', foldCase(U'\u03A3'));  // Σ
  EXPECT_EQ(U'\u03C3', foldCase(U'\u03C2'));  // final sigma
  EXPECT_EQ(U'\u0436', foldCase(U'\u0416'));  // Ж
  EXPECT_EQ(U'\u00DF', foldCase(U'\u00DF'));  // ß has no simple fold
}

TEST(LocaleNamesUtf8, TheFirstSetVariableDecides) {
  EXPECT_TRUE(localeNamesUtf8(nullptr, nullptr, "en_US.UTF-8"));
  EXPECT_TRUE(localeNamesUtf8(nullptr, "C.utf8", nullptr));
  EXPECT_TRUE(localeNamesUtf8("de_DE.UTF-8", "C", "C"));
  // The first argument is set, so its "C" beats the two UTF-8 names behind it.
  EXPECT_FALSE(localeNamesUtf8("C", "en_US.UTF-8", "en_US.UTF-8"));
  EXPECT_TRUE(localeNamesUtf8("", "", "C.UTF-8"));  // empty counts as not set
  EXPECT_FALSE(localeNamesUtf8(nullptr, nullptr, "de_DE.ISO-8859-1"));
  EXPECT_FALSE(localeNamesUtf8(nullptr, nullptr, nullptr));
}

}  // namespace
}  // namespace gifscrib
