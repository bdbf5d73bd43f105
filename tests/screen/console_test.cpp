// Placing text at a cell: every byte shows as its glyph, the row is cut at its right
// edge, and nothing wraps, scrolls or moves the cursor off the row.
#include "screen/console.h"

#include <gtest/gtest.h>

#include "screen/console_memory.h"

namespace gifscrib {
namespace {

TEST(PlaceText, ControlBytesAreGlyphsAndTheRowIsCutAtItsEdge) {
  MemoryConsole con(10, 3);
  con.setAttribute(0x1E);
  con.placeText(7, 3, std::string_view("a\a\n\rbcdef", 9));
  EXPECT_EQ((Cell{'a', 0x1E}), con.cell(7, 3));
  EXPECT_EQ((Cell{0x07, 0x1E}), con.cell(8, 3));
  EXPECT_EQ((Cell{0x0A, 0x1E}), con.cell(9, 3));
  EXPECT_EQ((Cell{0x0D, 0x1E}), con.cell(10, 3));
  EXPECT_EQ("", con.rowText(1));  // no scroll
  EXPECT_EQ(10, con.cursorColumn());
  EXPECT_EQ(3, con.cursorRow());
  EXPECT_EQ(0, con.bellCount());
}

TEST(PlaceText, TheCursorEndsAfterTheTextAndAStartOutsideTheWindowPlacesNothing) {
  MemoryConsole con(10, 3);
  con.placeText(2, 2, "xyz");
  EXPECT_EQ(" xyz", con.rowText(2));
  EXPECT_EQ(5, con.cursorColumn());
  EXPECT_EQ(2, con.cursorRow());
  con.placeText(11, 1, "q");
  con.placeText(1, 4, "q");
  EXPECT_EQ(5, con.cursorColumn());
  EXPECT_EQ("", con.rowText(1));
  EXPECT_EQ("", con.rowText(3));
}

}  // namespace
}  // namespace gifscrib
