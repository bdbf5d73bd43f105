// The memory console's screen: writes that wrap and scroll with the rows kept, control
// bytes, the transcript, and scripted keys.
#include <gtest/gtest.h>

#include "screen/console_memory.h"
#include "screen/keys.h"

namespace gifscrib {
namespace {

TEST(MemoryConsole, WritesWrapAtTheLastColumnAndScrollKeepingTheRows) {
  MemoryConsole con;
  con.setAttribute(0x1E);
  // Exactly one row's worth: the cursor wraps as soon as column 80 is filled, without waiting for
  // the next byte.
  con.write(std::string(80, 'a'));
  EXPECT_EQ(1, con.cursorColumn());
  EXPECT_EQ(2, con.cursorRow());
  EXPECT_EQ((Cell{'a', 0x1E}), con.cell(80, 1));
  for (int i = 0; i < 24; ++i) con.writeLine("line " + std::to_string(i));
  ASSERT_EQ(1u, con.scrolledRows().size());
  EXPECT_EQ((Cell{'a', 0x1E}), con.scrolledRows()[0][0]);
  EXPECT_EQ("line 0", con.rowText(1));
  EXPECT_EQ("line 23", con.rowText(24));
  EXPECT_EQ(25, con.cursorRow());
  EXPECT_EQ((Cell{' ', 0x1E}), con.cell(1, 25));
}

TEST(MemoryConsole, HundredsOfScrolledRowsAreKeptInOrderWithTheirAttributes) {
  MemoryConsole con;
  // Seven attributes in turn, so neighbouring rows differ and a row kept with the wrong colours is
  // noticed.
  const auto attrOf = [](int line) { return static_cast<std::uint8_t>(0x10 + line % 7); };
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    con.setAttribute(attrOf(i));
    con.writeLine("row " + std::to_string(i));
    expected += "row " + std::to_string(i) + "\n";
  }
  ASSERT_EQ(276u, con.scrolledRows().size());
  for (int k = 0; k < 276; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ("row " + std::to_string(k), con.cellsAsUtf8(con.scrolledRows()[k]));
    EXPECT_EQ(attrOf(k), con.scrolledRows()[k][0].attr);
  }
  for (int r = 1; r <= 24; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ("row " + std::to_string(275 + r), con.rowText(r));
    EXPECT_EQ(attrOf(275 + r), con.cell(1, r).attr);
  }
  EXPECT_EQ((Cell{' ', attrOf(299)}), con.cell(80, 25));
  EXPECT_EQ(expected, con.transcript());
}

TEST(MemoryConsole, BytesWrittenOverHalfOfAWideGlyphBlankItsOtherHalf) {
  MemoryConsole con;
  // One character of three UTF-8 bytes that takes two columns. The first copy covers columns 1 and
  // 2, the second columns 5 and 6.
  const GlyphId wide = con.glyphs().intern("\xE4\xB8\xAD", 2);
  con.writeGlyph(Cell{'?', 0x07, wide});
  con.setCursor(5, 1);
  con.writeGlyph(Cell{'?', 0x07, wide});
  con.setCursor(2, 1);
  // Columns 2 to 4 are overwritten. Column 1 would be left with half a glyph, so it turns blank,
  // while the second glyph is untouched.
  con.write("xyz");  // over the first one's right half, up to the second one
  EXPECT_EQ(" xyz\xE4\xB8\xAD", con.rowGlyphs(1));
  con.setCursor(2, 1);
  con.write("abcd");  // on to the second one's left half
  EXPECT_EQ(" abcd", con.rowGlyphs(1));
  EXPECT_EQ((Cell{' ', 0x07}), con.cell(6, 1));
}

TEST(MemoryConsole, ControlBytesRingMoveOrShowTheirGlyphs) {
  MemoryConsole con;
  // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
  // and 'c' is one. CR returns to column 1, where X replaces the 'a'; LF then moves down from
  // column 2, so 'y' lands there.
  con.write(
      "ab\x07"
      "c\rX\ny\x1b\x01");
  EXPECT_EQ(1, con.bellCount());
  EXPECT_EQ("Xbc", con.rowText(1));
  EXPECT_EQ(" y\x1b\x01", con.rowText(2));  // LF keeps the column
}

TEST(MemoryConsole, TranscriptIsUtf8WithoutTrailingBlanksOrRows) {
  MemoryConsole con;
  con.writeLine("\xC9\xCD\xBB  ");
  con.writeLine("");
  con.writeLine("PIC.GIF contains 3 comments.");
  // The two blanks at the end of the first line are dropped, but the empty row between two written
  // ones is kept.
  EXPECT_EQ("\u2554\u2550\u2557\n\nPIC.GIF contains 3 comments.\n", con.transcript());
}

TEST(MemoryConsole, ScriptedKeysThenEscWithNothingWaiting) {
  MemoryConsole con;
  // An extended key takes two reads, first 0 and then the scan code.
  con.pushKeys({0, kScanPageDown});
  con.pushText("y");
  EXPECT_TRUE(con.keyWaiting());
  EXPECT_EQ(0, con.readKey());
  EXPECT_EQ(kScanPageDown, con.readKey());
  EXPECT_EQ('y', con.readKey());
  EXPECT_FALSE(con.keyWaiting());
  // With the queue empty, readKey returns Esc and does not wait, so a script that runs out of keys
  // cannot hang a test.
  EXPECT_EQ(kKeyEscape, con.readKey());
}

}  // namespace
}  // namespace gifscrib
