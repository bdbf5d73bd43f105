/*
 * Checks the screen routines, which find out the display adapter, save and restore the screen and
 * set the cursor, against BIOS models of several adapters. Each test builds a Run on a
 * MemoryConsole, usually with a chosen AdapterProfile behind its video BIOS, calls the routines
 * with run.console and run.video, and then looks at the console, the BIOS or the saved block. The
 * routines share run.video, which holds the detected adapter class and the snow check. A
 * ScreenSave is filled by saveScreen and used up by restoreScreen.
 */
#include "screen/screen_support.h"

#include <gtest/gtest.h>

#include "run/run.h"
#include "screen/console_memory.h"

namespace gifscrib {
namespace {

// A run on a memory console of the adapter's screen size, with that adapter's BIOS.
struct AdapterRun {
  AdapterRun(const AdapterProfile& profile, int rows, int columns = 80)
      : console(columns, rows), run(console, {}) {
    // Replaces the BIOS that Run starts with; it has to happen before the first detection, which
    // asks it.
    run.video.bios = std::make_unique<VideoBios>(console, profile);
  }
  // Declared before run, because members are initialised in this order and run is built on the
  // console.
  MemoryConsole console;
  Run run;
};

AdapterProfile withDisplayCode(int code) {
  AdapterProfile p = kVgaColourAdapter;
  p.displayCode = static_cast<std::uint8_t>(code);
  return p;
}

AdapterProfile egaWithSwitches(int setting) {
  AdapterProfile p = kEgaColour43LineAdapter;
  // Needs a profile that has EGA information; the EGA profile copied above does.
  p.egaInformation->switchSetting = static_cast<std::uint8_t>(setting);
  return p;
}

// Reads a 16-bit value stored low byte first: 0x00 followed by 0xB8 gives 0xB800.
std::uint16_t word(const std::vector<std::uint8_t>& block, std::size_t at) {
  return static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
}

struct AdapterCase {
  const char* name;
  const AdapterProfile& profile;
  int rows;
  AdapterClass detected;
  bool snowCheck;
  // Kept apart from detected because the two routines can differ: for the monochrome EGA,
  // detectAdapter gives 2 and queryAdapterClass 3.
  AdapterClass queried;
  std::uint16_t charHeight;
  std::uint16_t segment;
  // Bytes of video memory, two to a cell: 80 x 43 x 2 = 6880. The MDA row expects 4320, more than
  // the 4000 its 25 rows fill.
  std::size_t savedBytes;
};

TEST(ScreenSupport, ClassifiesEachAdapterAndSavesItsScreen) {
  const AdapterCase cases[] = {
      {"VGA colour, 25 lines", kVgaColourAdapter, 25, 4, false, 4, 16, 0xB800, 4000},
      {"VGA colour, 50 lines", kVgaColour50LineAdapter, 50, 4, false, 4, 8, 0xB800, 8000},
      {"EGA colour, 43 lines", kEgaColour43LineAdapter, 43, 2, false, 2, 8, 0xB800, 6880},
      {"EGA monochrome", kEgaMonochromeAdapter, 25, 2, false, 3, 14, 0xB000, 4000},
      {"MCGA colour", kMcgaColourAdapter, 25, 6, false, 6, 16, 0xB800, 4000},
      {"CGA answers neither call", kCgaAdapter, 25, 1, true, 1, 8, 0xB800, 4000},
      {"MDA answers neither call", kMdaAdapter, 25, 0, true, 0, 14, 0xB000, 4320},
  };
  for (const AdapterCase& c : cases) {
    SCOPED_TRACE(c.name);
    AdapterRun a(c.profile, c.rows);
    std::span<Cell> cells = a.console.cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // The letters repeat every 26 cells and the attributes every 256, so the same pair returns
      // only after 3328 cells, and a shifted or misplaced row shows up.
      cells[i] = Cell{static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(i % 256)};
    }
    a.console.setCursor(7, 3);
    detectAdapter(a.run.console, a.run.video);
    EXPECT_EQ(c.detected, a.run.video.activeAdapter);
    EXPECT_EQ(c.snowCheck, a.run.video.snowCheck);
    // A value no adapter has, so a write by the query would be noticed.
    a.run.video.activeAdapter = 99;
    EXPECT_EQ(c.queried, queryAdapterClass(a.run.console, a.run.video));
    EXPECT_EQ(99, a.run.video.activeAdapter);  // the query leaves it alone
    EXPECT_EQ(c.charHeight, queryCharHeight(a.run.console, a.run.video));

    ScreenSave save;
    saveScreen(a.run.console, a.run.video, save);
    // The block is 16 bytes longer than the screen data. It starts with the segment and the byte
    // count, two bytes each, and the cells follow from offset 4 as character, then attribute.
    ASSERT_EQ(c.savedBytes + 16, save.block.size());
    EXPECT_EQ(c.segment, word(save.block, 0));
    EXPECT_EQ(c.savedBytes, word(save.block, 2));
    EXPECT_EQ('A', save.block[4]);
    EXPECT_EQ(0x00, save.block[5]);
    EXPECT_EQ('B', save.block[6]);
    EXPECT_EQ(0x01, save.block[7]);
    EXPECT_EQ(7, save.savedCursorColumn);
    EXPECT_EQ(3, save.savedCursorRow);

    // A copy, because cells() looks straight into the console, which the next lines clear.
    const std::vector<Cell> before(a.console.cells().begin(), a.console.cells().end());
    a.console.setAttribute(0x70);
    a.console.clearScreen();
    restoreScreen(a.run.console, a.run.video, save);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), a.console.cells().begin()));
    // Restoring empties the block, so one save serves for one restore.
    EXPECT_TRUE(save.block.empty());
    EXPECT_EQ(7, a.console.cursorColumn());
    EXPECT_EQ(3, a.console.cursorRow());
  }
}

// Video memory holds a byte per character; the characters beyond code page 437 come back
// with the screen all the same, at its size or after the window changed.
TEST(ScreenSupport, SaveAndRestoreKeepCharactersBeyondTheCodePage) {
  for (const bool resized : {false, true}) {
    SCOPED_TRACE(resized ? "the window changed meanwhile" : "the same window");
    AdapterRun a(kVgaColourAdapter, 25);
    Console& con = a.run.console;
    con.setCursor(1, 3);
    con.write("K");
    // The cell itself carries a question mark, the byte that fits into video memory; the real
    // character hangs on the interned glyph, which has to survive the save too.
    con.writeGlyph(Cell{'?', 0, con.glyphs().intern("\xc3\xb6", 1)});
    con.write("ln ");
    con.writeGlyph(Cell{'?', 0, con.glyphs().intern("\xe6\xbc\xa2", 2)});
    con.write("!");
    const std::string row = con.rowGlyphs(3);
    ASSERT_EQ("K\xc3\xb6ln \xe6\xbc\xa2!", row);
    ScreenSave save;
    saveScreen(con, a.run.video, save);
    con.clearScreen();
    // Goes to row 1, which was blank when saved, so the check of that row shows that the restore
    // also removes text.
    con.write("viewer page");
    if (resized) con.resize(100, 30);
    restoreScreen(con, a.run.video, save);
    EXPECT_EQ(row, con.rowGlyphs(3));
    EXPECT_EQ("", con.rowGlyphs(1));
    // K, o-umlaut, l, n and the space take columns 1 to 5, the wide character 6 and 7 and the
    // exclamation mark 8, so the cursor was on 9.
    EXPECT_EQ(9, con.cursorColumn());
    EXPECT_EQ(3, con.cursorRow());
  }
}

TEST(ScreenSupport, DisplayCombinationCodesGiveTheirClasses) {
  // code, class by detectAdapter, class by queryAdapterClass
  const int cases[][3] = {{1, 0, 0},  {2, 1, 1},  {3, 0, 1},   {4, 2, 2}, {5, 3, 3},
                          {6, 0, 1},  {7, 5, 5},  {8, 4, 4},   {9, 0, 1}, {10, 6, 6},
                          {11, 7, 7}, {12, 6, 6}, {0, 1, 255}, {13, 1, 1}};
  // The two routines disagree on codes 3, 6 and 9, with 0 against 1, and on code 0, with 1 against
  // 255. Both columns are expected behaviour, so neither routine can stand in for the other.
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    AdapterRun a(withDisplayCode(c[0]), 25);
    detectAdapter(a.run.console, a.run.video);
    EXPECT_EQ(c[1], a.run.video.activeAdapter);
    EXPECT_EQ(c[2], queryAdapterClass(a.run.console, a.run.video));
  }
}

TEST(ScreenSupport, UnknownDisplayCodeFallsBackOnTheVideoMode) {
  AdapterProfile mono = withDisplayCode(0);
  // With the profile's own mode, code 0 gives class 1 in the table above; mode 7 makes it 0.
  mono.videoMode = 7;
  AdapterRun a(mono, 25);
  detectAdapter(a.run.console, a.run.video);
  EXPECT_EQ(0, a.run.video.activeAdapter);
  EXPECT_TRUE(a.run.video.snowCheck);
}

TEST(ScreenSupport, EgaSwitchSettingsGiveTheirClasses) {
  for (int setting = 0; setting < 16; ++setting) {
    SCOPED_TRACE(setting);
    AdapterRun a(egaWithSwitches(setting), 43);
    detectAdapter(a.run.console, a.run.video);
    // Settings 12 to 15 give the monochrome class 3, the twelve below them the colour class 2.
    EXPECT_EQ(setting >= 12 ? 3 : 2, a.run.video.activeAdapter);
  }
}

TEST(ScreenSupport, ScreenLargerThanTheTableSavesTheWholePage) {
  AdapterRun a(kVgaColourAdapter, 40, 120);
  // The cell lies at byte (38 x 120 + 119) x 2 = 9358, beyond the 8000 bytes of an 80 by 50
  // screen. Row 39 and not 40, because writing in the last column moves on to the next row, and
  // from the last row that would scroll.
  a.console.setCursor(120, 39);
  a.console.write("z");
  ScreenSave save;
  saveScreen(a.run.console, a.run.video, save);
  ASSERT_EQ(120u * 40 * 2 + 16, save.block.size());
  EXPECT_EQ(120u * 40 * 2, word(save.block, 2));
  a.console.clearScreen();
  restoreScreen(a.run.console, a.run.video, save);
  EXPECT_EQ('z', a.console.cell(120, 39).ch);
}

TEST(ScreenSupport, MonochromeSaveReadsThroughTheRepeatingMemory) {
  AdapterRun a(kMdaAdapter, 25);
  a.console.write("first row");
  ScreenSave save;
  saveScreen(a.run.console, a.run.video, save);
  // Bytes 4096 on repeat the start of the adapter's 4 KiB.
  EXPECT_EQ('f', save.block[4 + 4096]);
  // Characters stand at even offsets with their attributes between them, so the second letter is
  // two bytes on.
  EXPECT_EQ('i', save.block[4 + 4098]);
}

TEST(ScreenSupport, HideThenShowGivesBackTheShape) {
  for (std::uint16_t shape : {0x0607, 0x0B0C, 0x0D0E, 0x0010}) {
    SCOPED_TRACE(shape);
    AdapterRun a(kVgaColourAdapter, 25);
    setCursorShape(a.run.console, a.run.video, shape);
    hideCursor(a.run.console, a.run.video);
    // Hiding adds the off bit and leaves the scan lines alone, which is how showCursor can give
    // back the same shape without having stored it. The BIOS and the console have to agree on it.
    EXPECT_EQ(shape | kCursorOffBit, readCursorShape(a.run.console, a.run.video));
    EXPECT_EQ(shape | kCursorOffBit, a.console.cursorShape());
    showCursor(a.run.console, a.run.video);
    EXPECT_EQ(shape, readCursorShape(a.run.console, a.run.video));
  }
}

struct NormalCursorCase {
  const char* name;
  const AdapterProfile& profile;
  int rows;
  std::uint16_t shape;
};

TEST(ScreenSupport, NormalCursorForTheAdapterAndScreen) {
  // At 25 rows the shape depends on the adapter; at 40 rows VGA and MDA both get 0x0809. The VGA
  // shape 0x0D0E belongs to exactly 25 rows: with 24 it is 0x0607.
  const NormalCursorCase cases[] = {
      {"CGA, 25 rows", kCgaAdapter, 25, 0x0607},
      {"EGA colour, 25 rows", kEgaColour43LineAdapter, 25, 0x0607},
      {"MDA, 25 rows", kMdaAdapter, 25, 0x0B0C},
      {"VGA colour, 25 rows", kVgaColourAdapter, 25, 0x0D0E},
      {"MCGA, 25 rows", kMcgaColourAdapter, 25, 0x0607},
      {"VGA colour, 40 rows", kVgaColourAdapter, 40, 0x0809},
      {"MDA, 40 rows", kMdaAdapter, 40, 0x0809},
      {"VGA colour, 50 rows", kVgaColour50LineAdapter, 50, 0x0607},
      {"VGA colour, 24 rows", kVgaColourAdapter, 24, 0x0607},
  };
  for (const NormalCursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    AdapterRun a(c.profile, c.rows);
    Registers page;
    page.ax = 0x0501;  // page 1 active
    a.run.video.bios->interrupt10(page);
    // Makes sure page 1 really is active, or the check for page 0 at the end would prove nothing.
    ASSERT_EQ(1, a.run.video.bios->activePage());
    setNormalCursor(a.run.console, a.run.video);
    EXPECT_EQ(c.shape, readCursorShape(a.run.console, a.run.video));
    EXPECT_EQ(0, a.run.video.bios->activePage());
  }
}

TEST(ScreenSupport, BlockCursorOnEveryAdapter) {
  for (const AdapterProfile* p : {&kVgaColourAdapter, &kCgaAdapter, &kMdaAdapter}) {
    AdapterRun a(*p, 25);
    Registers page;
    // Selects page 2, so the test also shows that setBlockCursor goes back to page 0.
    page.ax = 0x0502;
    a.run.video.bios->interrupt10(page);
    setBlockCursor(a.run.console, a.run.video);
    EXPECT_EQ(0x0010, readCursorShape(a.run.console, a.run.video));
    EXPECT_EQ(0, a.run.video.bios->activePage());
  }
}

TEST(ScreenSupport, TheProgramsAdapterIsAVgaOverItsConsole) {
  MemoryConsole console;
  gifscrib::Run run(console, {});
  EXPECT_EQ(0, run.video.activeAdapter);
  setNormalCursor(run.console, run.video);
  // No test step asked for detection: setNormalCursor did it itself, turning the initial 0 into 4.
  EXPECT_EQ(4, run.video.activeAdapter);
  EXPECT_FALSE(run.video.snowCheck);
  EXPECT_EQ(0x0D0E, console.cursorShape());
  EXPECT_EQ(16, queryCharHeight(run.console, run.video));
}

}  // namespace
}  // namespace gifscrib
