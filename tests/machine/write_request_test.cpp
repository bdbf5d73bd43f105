// The values of the write options: comment selections, strip kinds and separators.
#include "machine/write_request.h"

#include <gtest/gtest.h>

namespace gifscrib {
namespace {

struct SelectionCase {
  const char* text;
  int count;                 // comments in the file
  std::vector<int> numbers;  // chosen
  // The smallest chosen number the file lacks, 0 when it lacks none. "9,3-5" with 4 comments lacks
  // 5 and 9 and gives 5, whatever the order in the text; "last" with no comments gives 1.
  int missing;
};

TEST(CommentSelection, ChoosesNumbersRangesLastAndAll) {
  const SelectionCase cases[] = {
      {"2", 5, {2}, 0},
      {"3-5,9", 12, {3, 4, 5, 9}, 0},
      {"3-5,9", 7, {3, 4, 5}, 9},
      {"9,3-5", 4, {3, 4}, 5},
      {"last", 12, {12}, 0},
      {"last", 0, {}, 1},
      {"all", 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0},
      {"all", 0, {}, 0},
      {"2-last", 4, {2, 3, 4}, 0},
      {"4,1,4, 2 ,last", 4, {1, 2, 4}, 0},
      {"10-11", 12, {10, 11}, 0},
      {"1", 0, {}, 1},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " of " + std::to_string(c.count));
    // Parsing is given no comment count, so "last" and "2-last" get their numbers only in
    // chooseComments. The result is ascending and free of duplicates: "4,1,4, 2 ,last" of 4 gives
    // 1, 2, 4.
    const std::optional<CommentSelection> selection = parseCommentSelection(c.text);
    ASSERT_TRUE(selection);
    const ChosenComments chosen = chooseComments(*selection, c.count);
    EXPECT_EQ(c.numbers, chosen.numbers);
    EXPECT_EQ(c.missing, chosen.missing);
  }
}

TEST(CommentSelection, RefusesWhatNamesNoComments) {
  // A range may end in "last" but not start with it, and 99999999999 is more than a 32-bit int
  // holds.
  for (const char* text : {"", "0", "-1", "5-3", "last-2", "2,", ",2", "1-", "x", "all,2", "2.5",
                           "99999999999", "1--2"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseCommentSelection(text));
  }
}

TEST(StripKinds, NamesInAnyCombination) {
  EXPECT_EQ(kStripComments, parseStripKinds("comments"));
  // Kinds combine as bits, and a space after a comma is accepted.
  EXPECT_EQ(kStripXmp | kStripIcc | kStripTrailing, parseStripKinds("xmp,icc, trailing"));
  EXPECT_EQ(kStripApplication | kStripPlainText, parseStripKinds("application,plain-text"));
  for (const char* text : {"", "comment", "xmp,", "XMP", "plain_text"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseStripKinds(text));
  }
}

TEST(Separator, EscapesForEveryByte) {
  EXPECT_EQ("\n", parseSeparator("\\n"));
  // The length 3 is needed because a std::string made from the bare literal would end at the 0x00.
  EXPECT_EQ(std::string("a\0b", 3), parseSeparator("a\\0b"));
  EXPECT_EQ("\r\n\t\\", parseSeparator("\\r\\n\\t\\\\"));
  EXPECT_EQ("\xff\x1b-", parseSeparator("\\xff\\x1B-"));
  EXPECT_EQ("", parseSeparator(""));
  // One hex digit after \x is too few, and g is no hex digit.
  for (const char* text : {"\\", "\\q", "\\x4", "\\xg0"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseSeparator(text));
  }
}

}  // namespace
}  // namespace gifscrib
