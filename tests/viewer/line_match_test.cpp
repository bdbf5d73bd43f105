/*
 * Checks text search on a stored comment line and the conversion of a search text to code page 437
 * bytes. The first test loads a UTF-8 comment into the line store and searches it by screen
 * column; the second converts search texts alone. A column pair holds the first and last column of
 * a match, and {0, 0} means that nothing was found.
 */
#include "viewer/line_match.h"

#include <gtest/gtest.h>

#include "screen/keys.h"
#include "viewer/viewer_fixture.h"

namespace gifscrib::test {
namespace {

// Find-text keys as the keyboard gives them for UTF-8 input: code page 437 codes where the
// code page has the character, kUnicodeKey plus the code point otherwise.
std::u32string keys(std::initializer_list<char32_t> codes) {
  std::u32string out;
  for (char32_t c : codes) out += c;
  return out;
}
constexpr char32_t kU = static_cast<char32_t>(kUnicodeKey);

// Columns follow character widths: the first word and its space take 1 to 6, the second 7 to 11,
// and the two wide characters two each, 12 to 15. The combining mark takes none, so the last "e"
// is in column 23 and "t" in 24.
TEST(MatchCharacters, ByCharactersWithSimpleCaseFolding) {
  struct Case {
    const char* name;
    std::u32string wanted;
    int scanColumn;
    std::pair<int, int> columns;
  };
  // The line: "Gr\u00fc\u00dfe K\u00f6ln \u6f22\u5b57 \u03c3\u03bf\u03c6\u03af\u03b1 e\u0301t"
  const Case cases[] = {
      {"upper case found in lower case", U"K\x94LN", 0, {7, 10}},  // 0x94: code page 437 ö
      {"two wide characters cover four columns", keys({kU + 0x6F22, kU + 0x5B57}), 0, {12, 15}},
      {"Greek folds, final sigma and accents as typed",
       keys({kU + 0x03A3, kU + 0x039F, kU + 0x03A6, kU + 0x038A, kU + 0x0391}),
       0,
       {17, 21}},
      {"a letter alone finds it with its mark", U"e", 22, {23, 23}},
      {"a letter with its mark", keys({'e', kU + 0x0301, 't'}), 0, {23, 24}},
      {"a precomposed letter does not find a decomposed one", U"\x82t", 0, {0, 0}},
      {"begins after the scan column", U"\x81", 3, {0, 0}},  // 0x81: ü, in column 3
      {"found at the scan column's right", U"\x81", 2, {3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerFixture f;
    f.console.setShowsUnicode(true);
    f.openGif(GifBuilder()
                  .header()
                  .comment("Gr\xc3\xbc\xc3\x9f"
                           "e K\xc3\xb6ln \xe6\xbc\xa2\xe5\xad\x97 "
                           "\xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1 e\xcc\x81t")
                  .trailer());
    fillStore(f.run);
    loadCommentLines(f.run, 13, 1);
    const ViewerLine& line = f.run.viewer.lines[1];
    // Stops here if the line was stored as code page 437 bytes, because the expected columns count
    // characters.
    ASSERT_TRUE(line.unicode);
    EXPECT_EQ(c.columns, matchCharacters(f.console.glyphs(), line, c.scanColumn,
                                         lastTextColumn(line), c.wanted));
  }
}

TEST(FindBytes, ACharacterTheCodePageLacksMatchesNoByte) {
  EXPECT_EQ(std::optional<std::string>("K\x94ln"), findBytes(U"K\x94ln"));
  EXPECT_EQ(std::nullopt, findBytes(keys({'a', kU + 0x20AC})));
}

}  // namespace
}  // namespace gifscrib::test
