// Whole runs with names as a Linux user has them: written as they are stored (case
// included), long ones that take more than a row.
#include <gtest/gtest.h>

#include <filesystem>

#include "screen/console_memory.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::runProgram;
using test::TempDir;

Bytes twoComments() {
  return GifBuilder().header().comment("first").image().comment("second").trailer().bytes();
}

// A line as rows of an 80-column screen, trailing blanks dropped.
std::vector<std::string> rows(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at == 0 || at < line.size(); at += 80) {
    std::string row = line.substr(at, 80);
    row.erase(row.find_last_not_of(' ') + 1);
    out.push_back(row);
  }
  return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LongNames, WhatReplacesTheHeaderAndTheProgressLineLeavesNothingOfThem) {
  const std::string name(70, 'p');
  const std::string shown = std::string(70, 'P') + ".GIF";
  struct Case {
    const char* name;
    Bytes gif;
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"count", twoComments(), {name}, rows("") + rows(shown + " contains 2 comments.")},
      {"no comments",
       GifBuilder().header().image().trailer().bytes(),
       {name},
       rows("") + rows(shown + " does not contain any comments.")},
      {"no last comment to extract",
       GifBuilder().header().image().trailer().bytes(),
       {name, "/x"},
       rows("") + rows(shown + " does not contain any comments.")},
      {"extraction",
       twoComments(),
       {name, "/x"},
       rows("") + rows("Searching for last comment in " + shown + " (Spacebar aborts) ... ") +
           rows("Extracting Last Comment to X1.TXT ...") + rows("Completed.")},
      {"scan", twoComments(), {"/a"}, rows("") + rows(shown + " contains 2 comments.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(name + ".gif", c.gif);
    const auto run = runProgram(c.args);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(c.lines, run.lines());
  }
}

struct TypedCase {
  const char* name;
  std::vector<std::string> stored;  // GIF files in the working directory
  std::vector<std::string> args;
  std::vector<std::string> lines;
  std::vector<std::string> made;  // files the run created
};

TEST(NamesAsTyped, ANameWrittenAsStoredIsShownSoAndItsFilesGoBesideIt) {
  const std::string longName = std::string(116, 'n') + ".gif";  // 120 characters
  const TypedCase cases[] = {
      {"as stored", {"cat.gif"}, {"cat.gif"}, {"", "cat.gif contains 2 comments."}, {}},
      {"without its extension: the DOS name",
       {"pic.gif"},
       {"pic"},
       {"", "PIC.GIF contains 2 comments."},
       {}},
      {"in another case: the DOS name",
       {"cat.gif"},
       {"Cat.GIF"},
       {"", "CAT.GIF contains 2 comments."},
       {}},
      {"the entry written so wins over one that differs in case",
       {"CAT.GIF", "cat.gif"},
       {"cat.gif"},
       {"", "cat.gif contains 2 comments."},
       {}},
      {"backup and extraction beside it",
       {"bk.gif"},
       {"bk.gif", "/b/x"},
       {"", "Making backup bk.BK1 of bk.gif ...", "Completed.", "",
        "Searching for last comment in bk.gif (Spacebar aborts) ...",
        "Extracting Last Comment to X1.TXT ...", "Completed."},
       {"bk.BK1", "X1.TXT"}},
      {"backup of a DOS name",
       {"bk.gif"},
       {"bk", "/b"},
       {"", "Making backup BK.BK1 of BK.GIF ...", "Completed."},
       {"BK.BK1"}},
      {"longer than 79 characters",
       {longName},
       {longName},
       rows("") + rows(longName + " contains 2 comments."),
       {}},
      {"longer than 79 characters, in another case",
       {longName},
       {"N" + longName.substr(1)},
       {"", "PROBLEM: No valid GIF file has been specified."},
       {}},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("case.probe", "");
    const bool caseSensitive = !dir.exists("CASE.PROBE");
    std::filesystem::remove(dir.file("case.probe"));
    if (c.stored.size() > 1 && !caseSensitive) continue;  // one file on this host
    for (const std::string& name : c.stored) dir.write(name, twoComments());
    const auto run = runProgram(c.args);
    EXPECT_EQ(c.lines, run.lines());
    std::vector<std::string> names = dir.names();
    for (const std::string& made : c.made) EXPECT_TRUE(dir.exists(made)) << made;
    EXPECT_EQ(c.stored.size() + c.made.size(), names.size());
  }
}

TEST(NamesAsTyped, ATextFileWrittenAsStoredIsShownSo) {
  TempDir dir;
  dir.write("pic.gif", twoComments());
  dir.write("note.txt", std::string("a note"));
  EXPECT_EQ((std::vector<std::string>{"", "Embedding note.txt in pic.gif ...", "Completed."}),
            runProgram({"pic.gif", "note.txt"}).lines());
  EXPECT_EQ((std::vector<std::string>{"", "Embedding NOTE.TXT in PIC.GIF ...", "Completed."}),
            runProgram({"pic", "note"}).lines());
}

// A run on a memory console under a UTF-8 locale (or not): what its transcript holds.
std::string transcriptOf(const std::vector<std::string>& args, bool utf8) {
  auto console = std::make_unique<MemoryConsole>();
  console->setShowsUnicode(utf8);
  console->setNamesAreUtf8(utf8);
  const test::ProgramRun run = test::runProgramOn(std::move(console), args);
  return run.console->transcript();
}

struct Utf8Case {
  const char* name;
  std::vector<std::string> args;
  bool utf8;
  std::string transcript;
};

TEST(Utf8Names, ShownAsTheirCharactersUnderAUtf8Locale) {
  const std::string cafe = "caf\xc3\xa9.gif";  // U+00E9
  const std::string cat = "\xe7\x8c\xab.gif";  // U+732B, two columns
  const Utf8Case cases[] = {
      {"count", {cafe}, true, "\ncaf\xc3\xa9.gif contains 2 comments.\n"},
      {"a wide character",
       {cat, "/x"},
       true,
       "\nSearching for last comment in \xe7\x8c\xab.gif (Spacebar aborts) ...\n"
       "Extracting Last Comment to X1.TXT ...\nCompleted.\n"},
      {"the listing's header",
       {cat, "/v"},
       true,
       "\nSearching for last comment in \xe7\x8c\xab.gif (Spacebar aborts) ...\n"
       "The Last Comment in \xe7\x8c\xab.gif reads:\n\nsecond\n"},
      // Padded by columns; a name that is no UTF-8 (Latin-1 here) shows byte by byte.
      {"scan rows",
       {"/a", "."},
       true,
       "\n./caf\xc3\xa9.gif     contains 2 comments.\n"
       "./late\xce\x98.gif    contains 2 comments.\n"
       "./\xe7\x8c\xab.gif       contains 2 comments.\n"},
      {"a problem line",
       {"/a", "gone\xc3\xa9"},
       true,
       "\nPROBLEM: Directory  GONE\xc3\xa9  could not be accessed.\n"},
      // Without a UTF-8 locale each byte shows as its code page 437 glyph, as before.
      {"other locales", {cafe}, false, "\ncaf\xe2\x94\x9c\xe2\x8c\x90.gif contains 2 comments.\n"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(cafe, twoComments());
    dir.write(cat, twoComments());
    dir.write("late\xe9.gif", twoComments());
    EXPECT_EQ(c.transcript, transcriptOf(c.args, c.utf8));
  }
}

}  // namespace
}  // namespace gifscrib
