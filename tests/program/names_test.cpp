// Whole runs with names as a Linux user has them: written as they are stored (case
// included), long ones that take more than a row.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::runProgram;
using test::TempDir;

// Each test here that stores this file expects the count 2 or the text "second" for the last
// comment, or adds a comment of its own.
Bytes twoComments() {
  return GifBuilder().header().comment("first").image().comment("second").trailer().bytes();
}

// A line as rows of an 80-column screen, trailing blanks dropped.
std::vector<std::string> rows(const std::string& line) {
  std::vector<std::string> out;
  // The test for at == 0 lets an empty line still give one empty row. A line of 95 characters
  // gives two rows, of 80 and 15.
  for (std::size_t at = 0; at == 0 || at < line.size(); at += 80) {
    std::string row = line.substr(at, 80);
    // For a row of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    out.push_back(row);
  }
  return out;
}

// The standard library has no + for vectors. The first argument is taken by value, so the rows are
// appended to a copy and calls can be chained to build a whole screen.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LongNames, WhatReplacesTheHeaderAndTheProgressLineLeavesNothingOfThem) {
  // With ".GIF" the shown name has 74 characters, so the messages that hold it run over 80
  // columns. In "no last comment to extract" the progress line fills 46 columns of its second row,
  // but the sentence replacing it needs only 25; whatever is not cleared would show up behind it.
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
    // Stored in lower case but typed without the extension, so the program shows the name in
    // capitals.
    dir.write(name + ".gif", c.gif);
    const auto run = runProgram(c.args);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(c.lines, run.lines());
  }
}

// Each row pairs the names on disk with the names typed, then gives the exact output and the new
// files. The output has to be compared in full because the case of the shown name is what tells an
// exact match from a DOS one.
struct TypedCase {
  const char* name;
  std::vector<std::string> stored;  // GIF files in the working directory
  std::vector<std::string> args;
  std::vector<std::string> lines;
  std::vector<std::string> made;  // files the run created
};

TEST(NamesAsTyped, ANameWrittenAsStoredIsShownSoAndItsFilesGoBesideIt) {
  // The count line for this name has 120 + 21 = 141 characters, so it is expected as rows of 80
  // and 61.
  const std::string longName = std::string(116, 'n') + ".gif";  // 120 characters
  // A name typed exactly as stored, extension and case included, is shown that way, and the backup
  // keeps its style: bk.gif gives bk.BK1. Any other spelling that matches is treated as a DOS name
  // in capitals, so bk gives BK.BK1. The 120-character name is found only when typed exactly.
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
    // Writes a name in lower case and looks it up in capitals to learn whether the host tells the
    // two apart.
    dir.write("case.probe", "");
    const bool caseSensitive = !dir.exists("CASE.PROBE");
    // The probe has to go before the run, or it would be counted among the directory's entries at
    // the end.
    std::filesystem::remove(dir.file("case.probe"));
    if (c.stored.size() > 1 && !caseSensitive) continue;  // one file on this host
    for (const std::string& name : c.stored) dir.write(name, twoComments());
    const auto run = runProgram(c.args);
    EXPECT_EQ(c.lines, run.lines());
    std::vector<std::string> names = dir.names();
    for (const std::string& made : c.made) EXPECT_TRUE(dir.exists(made)) << made;
    // Comparing totals also catches files nobody asked for: the row with /b/x must end with 1 + 2
    // = 3 entries.
    EXPECT_EQ(c.stored.size() + c.made.size(), names.size());
  }
}

TEST(NamesAsTyped, ATextFileWrittenAsStoredIsShownSo) {
  TempDir dir;
  dir.write("pic.gif", twoComments());
  dir.write("note.txt", std::string("a note"));
  EXPECT_EQ((std::vector<std::string>{"", "Embedding note.txt in pic.gif ...", "Completed."}),
            runProgram({"pic.gif", "note.txt"}).lines());
  // Runs on the file the first run already changed. That does not matter here, since only the
  // spelling of the two names in the messages is compared.
  EXPECT_EQ((std::vector<std::string>{"", "Embedding NOTE.TXT in PIC.GIF ...", "Completed."}),
            runProgram({"pic", "note"}).lines());
}

}  // namespace
}  // namespace gifscrib
