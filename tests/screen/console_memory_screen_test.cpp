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

TEST(MemoryConsole, ControlBytesRingMoveOrShowTheirGlyphs) {
  MemoryConsole con;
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
  EXPECT_EQ("\u2554\u2550\u2557\n\nPIC.GIF contains 3 comments.\n", con.transcript());
}

TEST(MemoryConsole, ScriptedKeysThenEscWithNothingWaiting) {
  MemoryConsole con;
  con.pushKeys({0, kScanPageDown});
  con.pushText("y");
  EXPECT_TRUE(con.keyWaiting());
  EXPECT_EQ(0, con.readKey());
  EXPECT_EQ(kScanPageDown, con.readKey());
  EXPECT_EQ('y', con.readKey());
  EXPECT_FALSE(con.keyWaiting());
  EXPECT_EQ(kKeyEscape, con.readKey());
}

}  // namespace
}  // namespace gifscrib
