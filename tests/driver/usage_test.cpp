/*
 * Checks the usage screen on two levels: showUsage drawing straight into a MemoryConsole, where
 * characters, attributes and cursor can be read cell by cell, and whole program runs, where the
 * arguments decide whether the box appears. The expected box is kept in UTF-8 while the console
 * holds code page 437 bytes, so rows are converted before they are compared. The program name
 * varies in length, so its row is built separately with matching padding. deriveProgramName, which
 * supplies such a name from a path, has its own table.
 */
#include "driver/usage.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "platform/process.h"
#include "screen/console_memory.h"
#include "screen/cp437.h"
#include "support/program_run.h"

namespace gifscrib {
namespace {

struct PathCase {
  const char* path;
  const char* name;
};

TEST(DeriveProgramName, FilePartWithoutExtensionInLowerCase) {
  // Both kinds of slash separate directories, and a dot in a directory (a.b) starts no extension.
  // The last dot alone counts, so my.tool.v2 gives my.tool, and a leading dot belongs to the name.
  // gifscrib_tests is cut to 8 characters. The byte \xC4 passes through unchanged, as lower-casing
  // affects ASCII letters.
  const PathCase cases[] = {
      {"/usr/local/bin/gifscrib", "gifscrib"},
      {"/opt/GIFTOOL.EXE", "giftool"},
      {"/opt/tools/giftool.exe", "giftool"},
      {"gifscrib_tests", "gifscrib"},
      {"/bin/g", "g"},
      {"/home/u/.hidden", ".hidden"},
      {"/x/my.tool.v2", "my.tool"},
      {"/x/GiF\xC4Tool", "gif\xC4tool"},
      {"C:\\TOOLS\\GIFSCRIB.EXE", "gifscrib"},
      {"D:\\a.b\\Scribe", "scribe"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.name, deriveProgramName(c.path));
  }
}

// The 24 rows of the box as they must read, in UTF-8; the USAGE row is built per name.
const char* const kBox[] = {
    "╔═════════════════════════════════════════════════════════════════════════════╗",
    "║  The GIF SCRIBULAR v1.33                                 gifscrib on Linux  ║",
    "╠═════════════════════════════════════════════════════════════════════════════╣",
    "║  Purpose:  Embeds, views, extracts, removes textual comments in GIF files.  ║",
    "╟─────────────────────────────────────────────────────────────────────────────╢",
    nullptr,
    "╟─────────────────────────────────────────────────────────────────────────────╢",
    "║  Switches:                                                                  ║",
    "║  /a     scan All GIF files in current or specified directory for comments   ║",
    "║  /b     make a Backup of the specified GIF file (NB! default is NO backup)  ║",
    "║  /c     Cleanup GIF by removing 00h & EOF bytes beyond the GIF terminator   ║",
    "║  /e-    prevent CR-LFs/EOF-markers at specified text's End from embedding   ║",
    "║  /e[n]  add n (1..9) CR-LFs after the specified text (ie. at End)           ║",
    "║  /m     Mark comment position in bytes when viewing                         ║",
    "║  /s[n]  add n (1..9) CR-LFs before the specified text (ie. at Start)        ║",
    "║  /r[n]  Remove last comment or nth (n = 1..9) comment - option to abort     ║",
    "║  /rx    Remove last comment - without (eX) prompting                        ║",
    "║  /t±    embed comment one byte after (+) or before (-) the GIF Terminator   ║",
    "║  /v[n]  View last comment or nth (n = 1..9) comment                         ║",
    "║  /va    View All comments                                                   ║",
    "║  /x[n]  eXtract last comment or nth (n = 1..9) comment to a text file       ║",
    "║  /87    set GIF type to GIF87a                                              ║",
    "║  /89    set GIF type to GIF89a                                              ║",
    "╚═════════════════════════════════════════════════════════════════════════════╝",
};

std::string usageRow(const std::string& name) {
  // The padding keeps the right border in place: "g" gets 7 spaces, "gifscrib" none. The name must
  // not exceed 8 characters, because the subtraction is unsigned and would wrap to a huge count.
  return "║  USAGE:  " + name + " [GIF name] [text name/filename] OR [\"text\"] [switches]    " +
         std::string(8 - name.size(), ' ') + "║";
}

// Cells are addressed column first, both counted from 1. The bytes are collected before conversion
// because one cell can become several UTF-8 bytes.
std::string rowUtf8(const Console& console, int row, int columns) {
  std::string bytes;
  for (int c = 1; c <= columns; ++c) bytes += static_cast<char>(console.cell(c, row).ch);
  return cp437ToUtf8(bytes);
}

TEST(ShowUsage, EveryRowCellByCellForNamesOfOneToEightCharacters) {
  const std::string names[] = {"g", "gs", "gif", "gifs", "gifsc", "gifscr", "gifscri", "gifscrib"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    MemoryConsole console;
    console.setCursor(5, 1);  // the box starts on the next row, whatever the column
    // Set before drawing, so that the check of each cell shows the box taking the current
    // attribute.
    console.setAttribute(0x1F);
    gifscrib::Run run(console, {});
    // Set directly, which keeps this test independent of how the name is derived.
    run.programName = name;
    EXPECT_THROW(showUsage(run), RunEnd);
    EXPECT_EQ("", console.rowText(1));
    for (int i = 0; i < 24; ++i) {
      const int row = 2 + i;
      SCOPED_TRACE(row);
      // The one null entry, at index 5, marks the USAGE row.
      std::string expected = kBox[i] != nullptr ? kBox[i] : usageRow(name);
      // The credit names the system the program was built for.
      if (i == 1) expected.replace(expected.find("Linux"), 5, hostSystemName());
      EXPECT_EQ(expected, rowUtf8(console, row, 79));
      EXPECT_EQ(' ', console.cell(80, row).ch);  // 79 wide: column 80 untouched
      for (int c = 1; c <= 79; ++c) ASSERT_EQ(0x1F, console.cell(c, row).attr) << c;
    }
    // No line end after the bottom border, and the attribute is left as it was.
    EXPECT_EQ(80, console.cursorColumn());
    // 24 rows starting at row 2 end at row 25. A line end after the border would have moved the
    // cursor off column 80.
    EXPECT_EQ(25, console.cursorRow());
    EXPECT_EQ(0x1F, console.attribute());
  }
}

TEST(ShowUsage, NoArgumentsAndBothHelpWordsShowTheBoxWithTheProgramsName) {
  // The test program's file is gifscrib_tests: no extension, cut to eight characters.
  const std::vector<std::string> commandLines[] = {{}, {"?"}, {"/?"}};
  for (const auto& args : commandLines) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args.front());
    const test::ProgramRun r = test::runProgram(args);
    EXPECT_EQ(0, r.exitCode);
    const std::vector<std::string> lines = r.lines();
    // One blank line and the 24 rows of the box. Box row i is therefore lines[i + 1], which puts
    // the USAGE row, index 5, at lines[6].
    ASSERT_EQ(25u, lines.size());
    EXPECT_EQ("", lines[0]);
    EXPECT_EQ(usageRow("gifscrib"), cp437ToUtf8(lines[6]));
  }
}

TEST(ShowUsage, HelpWordsAmongOtherArgumentsAreOrdinaryArguments) {
  // With a second argument "?" loses its meaning as a request for help and is tried as the GIF
  // name, which fails.
  const test::ProgramRun r = test::runProgram({"?", "/c"});
  EXPECT_EQ((std::vector<std::string>{"", "PROBLEM: No valid GIF file has been specified."}),
            r.lines());
}

}  // namespace
}  // namespace gifscrib
