/*
 * Checks where the two credits are drawn, in which attributes, and where they leave the cursor.
 * The texts themselves are not compared: the tests look at attributes, at blank and filled cells,
 * and at scrolling on a screen of 25 rows.
 */
#include "driver/credits.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "screen/console_memory.h"
#include "support/program_run.h"

namespace gifscrib {
namespace {

// Starting at column 60, 17 characters fill columns 60 to 76 and leave the cursor on 77 in the
// same row.
TEST(WriteTitleCredit, SeventeenCharactersInTheCurrentAttributeWithoutALineEnd) {
  MemoryConsole console;
  console.setCursor(60, 3);
  console.setAttribute(0x1E);
  gifscrib::Run run(console, {});
  writeTitleCredit(run);
  EXPECT_EQ(77, console.cursorColumn());
  EXPECT_EQ(3, console.cursorRow());
  for (int c = 60; c < 77; ++c) EXPECT_EQ(0x1E, console.cell(c, 3).attr) << c;
  EXPECT_NE(' ', console.cell(60, 3).ch);
}

// The credit goes one row below the start, but needs a further row beneath it, so it ends no lower
// than row 24. From row 25 both line ends scroll, and the credit still stands on 24.
struct CreditCase {
  const char* name;
  int startRow;
  int creditRow;  // where the credit stands afterwards
};

TEST(ShowHiddenCredit, BlinkingYellowOnBlueThenABlankNormalRow) {
  const CreditCase cases[] = {
      {"top of the screen", 1, 2},          {"middle", 12, 13},
      {"two rows from the bottom", 23, 24}, {"row above the bottom scrolls once", 24, 24},
      {"bottom row scrolls twice", 25, 24},
  };
  for (const CreditCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole console;
    console.setCursor(40, c.startRow);
    gifscrib::Run run(console, {});
    EXPECT_THROW(showHiddenCredit(run), RunEnd);
    // 0x9E is yellow on blue, 0x1E, with the blink bit 0x80 added. The coloured field has 25
    // columns: a blank at each end and the text in 2 to 24.
    for (int col = 1; col <= 25; ++col) EXPECT_EQ(0x9E, console.cell(col, c.creditRow).attr) << col;
    EXPECT_EQ(' ', console.cell(1, c.creditRow).ch);
    EXPECT_NE(' ', console.cell(2, c.creditRow).ch);
    EXPECT_NE(' ', console.cell(24, c.creditRow).ch);
    EXPECT_EQ(' ', console.cell(25, c.creditRow).ch);
    EXPECT_EQ(0x07, console.cell(26, c.creditRow).attr);
    // The cursor stands at the start of the row below, blank in light grey on black.
    EXPECT_EQ(1, console.cursorColumn());
    EXPECT_EQ(c.creditRow + 1, console.cursorRow());
    EXPECT_EQ(0x07, console.attribute());
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ((Cell{' ', 0x07}), console.cell(col, c.creditRow + 1)) << col;
    }
  }
}

TEST(ShowHiddenCredit, OnlyTheExactWordShowsIt) {
  const test::ProgramRun credit = test::runProgram({"*mzk*"});
  EXPECT_EQ(0, credit.exitCode);
  ASSERT_EQ(2u, credit.lines().size());
  EXPECT_EQ(0x9E, credit.console->cell(2, 2).attr);

  // In capitals the word is an ordinary file name, and the run fails for want of a GIF.
  const test::ProgramRun other = test::runProgram({"*MZK*"});
  EXPECT_EQ((std::vector<std::string>{"", "PROBLEM: No valid GIF file has been specified."}),
            other.lines());
}

}  // namespace
}  // namespace gifscrib
