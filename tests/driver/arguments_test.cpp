/*
 * Checks how a command line is split into quoted text, one GIF file and an optional text file, and
 * which PROBLEM line ends the run when that fails. The table tests feed argument lists to a Run on
 * an in-memory console and compare settings and screen lines. For the file searches, collect()
 * performs the three steps in order on one Run, since quoted words must be known before the file
 * searches can pass over them. The FileArguments fixture supplies real files, directories and a
 * FIFO, so that opening and signature checks act on the file system.
 */
#include "driver/arguments.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/run_end.h"
#include "driver/main_sequence.h"
#include "screen/console_memory.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace gifscrib {
namespace {

using test::consoleLines;
using test::GifBuilder;
using test::TempDir;

// What is left after collect(): whether the run ended early, the screen lines, the settings, and
// whether each file was open. It holds its own values because the console and the Run are gone
// once collect() returns.
struct Collected {
  bool ended = false;
  std::vector<std::string> lines;
  RunSettings settings;
  bool gifOpen = false;
  bool textOpen = false;
};

// The quoted text, the GIF file and the text file of a command line, as the shell
// passes it.
Collected collect(const std::vector<std::string>& hostArgs) {
  MemoryConsole console;
  gifscrib::Run run(console, dosArguments(hostArgs));
  Collected c;
  // A PROBLEM line is followed by a thrown RunEnd, which skips the remaining steps. With both a
  // missing GIF and a missing text file, only the GIF is therefore reported.
  try {
    collectQuotedText(run);
    findGifFile(run);
    findTextFile(run);
  } catch (const RunEnd& end) {
    EXPECT_EQ(1, end.exitCode);  // every end here is a PROBLEM line
    c.ended = true;
  }
  c.lines = consoleLines(console);
  c.settings = run.settings;
  // The file member is tested first because it stays empty when the run ends before that file was
  // found.
  c.gifOpen = run.gifFile && run.gifFile->isOpen();
  c.textOpen = run.textFile && run.textFile->isOpen();
  return c;
}

// A name as typed and the DOS form expected from it.
struct NameCase {
  const char* typed;
  const char* normalised;
};

// The extension is looked for in the last path component only: the dot in ART.OLD\PIC belongs to
// the directory, so .GIF is still added. A bare final dot counts as an extension, which keeps
// "PIC." as it is. A drive without a backslash gets one, turning C:PIC into C:\PIC.GIF.
TEST(NormaliseGifName, DriveExtensionAndLastComponent) {
  const NameCase cases[] = {
      {"pic", "PIC.GIF"},           {"Pic.gif", "PIC.GIF"},
      {"pic.img", "PIC.IMG"},       {"PIC.", "PIC."},
      {"C:PIC", "C:\\PIC.GIF"},     {"c:\\art\\pic", "C:\\ART\\PIC.GIF"},
      {"C:", "C:\\.GIF"},           {"ART.OLD\\PIC", "ART.OLD\\PIC.GIF"},
      {"ART.OLD\\", "ART.OLD\\"},   {"art\\pic.x", "ART\\PIC.X"},
      {"art\\pic", "ART\\PIC.GIF"}, {"\xE9t\xE9", "\xE9T\xE9.GIF"},  // only a to z change case
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(c.normalised, normaliseGifName(c.typed));
  }
}

// One set of arguments with its outcome: exactly one of text and message is set, and the test
// branches on text.
struct QuoteCase {
  const char* name;
  std::vector<std::string> args;  // as the shell passes them
  const char* text;               // nullptr: the run ends with the message
  const char* message;
};

// The text runs from the first opening quote to the last closing quote, and only those two come
// off. Thus "a" x "b" keeps its inner quotes, and a switch between them is plain text. A closing
// quote that comes before the opening one leaves nothing between them and is reported as the null
// string, not as a missing quote.
TEST(CollectQuotedText, JoinsTheQuotedWords) {
  const QuoteCase cases[] = {
      {"one word", {"\"hello\""}, "hello", nullptr},
      {"blanks and tabs become one blank", {"\"a   b\t\tc\""}, "a b c", nullptr},
      {"over several arguments", {"\"a", "b", "c\""}, "a b c", nullptr},
      {"two texts become one", {"\"a\"", "x", "\"b\""}, "a\" x \"b", nullptr},
      {"switch-like words are text", {"\"see", "/b\""}, "see /b", nullptr},
      {"no quotes", {"pic"}, "", nullptr},
      {"opening quote only",
       {"\"hello"},
       nullptr,
       "PROBLEM: One set of quotes is missing from [\"text\"]"},
      {"closing quote only",
       {"hello\""},
       nullptr,
       "PROBLEM: One set of quotes is missing from [\"text\"]"},
      {"a lone quote", {"\""}, nullptr, "PROBLEM: One set of quotes is missing from [\"text\"]"},
      {"empty text",
       {"\"\""},
       nullptr,
       "PROBLEM: The null string  \"\"  is not acceptable as [\"text\"]"},
      {"closing before opening",
       {"b\"", "\"a"},
       nullptr,
       "PROBLEM: The null string  \"\"  is not acceptable as [\"text\"]"},
  };
  for (const QuoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole console;
    std::vector<std::string> args = {"pic"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Qualified because inside a test body the plain name Run finds the member function of
    // testing::Test first.
    gifscrib::Run run(console, dosArguments(args));
    if (c.text != nullptr) {
      collectQuotedText(run);
      EXPECT_EQ(c.text, run.settings.quotedText);
    } else {
      EXPECT_THROW(collectQuotedText(run), RunEnd);
      // Messages are compared character for character, double blanks included, and follow one
      // empty line.
      EXPECT_EQ((std::vector<std::string>{"", c.message}), consoleLines(console));
    }
  }
}

TEST(CollectQuotedText, QuotePositionsAndTheLengthLimit) {
  MemoryConsole console;
  gifscrib::Run run(console, dosArguments({"pic", "\"" + std::string(200, 'a'), "b\"", "/v"}));
  collectQuotedText(run);
  // Positions count from 1 with the GIF name as the first argument, so the quoted words are
  // arguments 2 and 3. The last position is recorded from the arguments themselves and stays 3
  // although the length limit cuts the text before the b.
  EXPECT_EQ(2, run.settings.quoteFirstArg);
  EXPECT_EQ(3, run.settings.quoteLastArg);
  // The joined words are cut at 129 characters before the quotes come off.
  EXPECT_EQ(std::string(126, 'a'), run.settings.quotedText);
}

// A directory with GIF files, text files and things that only look like them.
class FileArguments : public ::testing::Test {
 protected:
  // The names are stored in mixed case on purpose, because the lookups must find pic.gif for
  // PIC.GIF. short.gif has 3 bytes, fewer than the 6 of a signature, while fake.gif is long enough
  // but has the wrong version. Directory and FIFO carry a .gif name, so only their file type can
  // rule them out.
  void SetUp() override {
    const test::Bytes gif = GifBuilder().header().comment("hi").trailer().bytes();
    dir.write("pic.gif", gif);
    dir.write("OTHER.GIF", GifBuilder().header("GIF87a").trailer().bytes());
    dir.write("notes", "plain text\r\n");
    dir.write("memo.txt", "memo\r\n");
    dir.write("short.gif", "GIF");
    dir.write("fake.gif", "GIF90a and more");
    dir.makeDir("dir.gif");
    dir.makeDir("art.old");
    dir.write("art.old/pic.gif", gif);
    ASSERT_EQ(0, mkfifo(dir.file("fifo.gif").c_str(), 0644));
  }
  TempDir dir;
};

struct ProblemCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

// The first word that fails as a GIF is not an error while another word is one: with fifo.gif and
// pic, the FIFO is tried as the text file. A FIFO without a writer would block a plain open, so a
// hang here means that the file type is no longer respected. A text name with an extension is
// reported as one file; without one, several names were tried and the message says "File with
// name".
TEST_F(FileArguments, EachFailureHasItsProblemLine) {
  const ProblemCase cases[] = {
      {"missing GIF", {"missing"}, "PROBLEM: No valid GIF file has been specified."},
      {"missing GIF with a text file",
       {"missing.gif", "notes"},
       "PROBLEM: No valid GIF file has been specified."},
      {"two GIF files", {"pic", "other"}, "PROBLEM: Only one GIF file can been specified."},
      {"the same GIF twice", {"pic", "PIC.GIF"}, "PROBLEM: Only one GIF file can been specified."},
      {"file shorter than a signature",
       {"short"},
       "PROBLEM: No valid GIF file has been specified."},
      {"wrong signature", {"fake"}, "PROBLEM: No valid GIF file has been specified."},
      {"a directory", {"dir"}, "PROBLEM: No valid GIF file has been specified."},
      {"a FIFO never blocks", {"fifo"}, "PROBLEM: No valid GIF file has been specified."},
      {"switch glued to the name", {"pic.gif/v"}, "PROBLEM: No valid GIF file has been specified."},
      {"quoted GIF name is text", {"\"pic\""}, "PROBLEM: No valid GIF file has been specified."},
      {"missing text file with extension",
       {"pic", "missing.gif"},
       "PROBLEM: File  MISSING.GIF  could not be opened."},
      {"a directory as text file",
       {"pic", "dir.gif"},
       "PROBLEM: File  DIR.GIF  could not be opened."},
      {"a FIFO as text file", {"fifo.gif", "pic"}, "PROBLEM: File  FIFO.GIF  could not be opened."},
      {"a name ending in a backslash",
       {"pic", "ART.OLD\\"},
       "PROBLEM: File  ART.OLD\\  could not be opened."},
      {"missing text file without extension",
       {"pic", "nothing"},
       "PROBLEM: File with name  NOTHING  could not be opened."},
      {"two text files", {"pic", "notes", "memo"}, "PROBLEM: Only one text file can be specified."},
      {"missing quote", {"pic", "\"hi"}, "PROBLEM: One set of quotes is missing from [\"text\"]"},
      {"null string",
       {"pic", "\"\""},
       "PROBLEM: The null string  \"\"  is not acceptable as [\"text\"]"},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Collected r = collect(c.args);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ((std::vector<std::string>{"", c.message}), r.lines);
  }
}

// Runs the whole program, since collect() stops before the switches are read. Both arguments are
// wrong, and only the file is reported.
TEST_F(FileArguments, AMissingGifIsReportedBeforeABadSwitch) {
  const test::ProgramRun r = test::runProgram({"missing", "/zz"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ((std::vector<std::string>{"", "PROBLEM: No valid GIF file has been specified."}),
            r.lines());
}

// Expected names as the settings keep them; an empty string means that there is no text file or no
// quoted text.
struct FoundCase {
  const char* name;
  std::vector<std::string> args;
  const char* gifName;
  const char* textFileName;
  const char* quotedText;
};

// The expected spelling shows which lookup succeeded. A name typed exactly as stored is kept, so
// pic.gif stays in lower case; any other spelling becomes a DOS name, so Pic.gif gives PIC.GIF.
// NOTES matches with an added dot and is kept as "NOTES.", while memo has no such file and goes on
// to MEMO.TXT. In the last case pic lies inside the quotes, which leaves other as the GIF.
TEST_F(FileArguments, FindsTheGifFileAndTheTextFile) {
  const FoundCase cases[] = {
      {"GIF name alone", {"pic"}, "PIC.GIF", "", ""},
      {"name without extension is tried with a dot first",
       {"pic", "NOTES"},
       "PIC.GIF",
       "NOTES.",
       ""},
      {"then with .TXT", {"memo", "PIC.GIF"}, "PIC.GIF", "MEMO.TXT", ""},
      {"text file with its extension", {"MEMO.TXT", "pic"}, "PIC.GIF", "MEMO.TXT", ""},
      {"a file that is not a GIF is the text", {"pic", "FAKE.GIF"}, "PIC.GIF", "FAKE.GIF", ""},
      {"names written as stored are used so", {"pic.gif", "memo.txt"}, "pic.gif", "memo.txt", ""},
      {"a text file without extension written as stored", {"pic", "notes"}, "PIC.GIF", "notes", ""},
      {"a name differing in case is a DOS name",
       {"Pic.gif", "Memo.txt"},
       "PIC.GIF",
       "MEMO.TXT",
       ""},
      {"a GIF written as stored, without its extension, is a DOS name",
       {"pic", "memo"},
       "PIC.GIF",
       "MEMO.TXT",
       ""},
      {"a file not a GIF written as stored is the text",
       {"pic", "fake.gif"},
       "PIC.GIF",
       "fake.gif",
       ""},
      {"GIF in a directory with a dot", {"art.old\\pic"}, "ART.OLD\\PIC.GIF", "", ""},
      {"quoted text beside the GIF",
       {"\"pic", "notes\"", "other", "/v"},
       "OTHER.GIF",
       "",
       "pic notes"},
  };
  for (const FoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Collected r = collect(c.args);
    EXPECT_FALSE(r.ended);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(c.gifName, r.settings.gifName);
    EXPECT_TRUE(r.gifOpen);
    EXPECT_EQ(c.textFileName, r.settings.textFileName);
    // The text file must be open exactly when a name is expected, so a stray open file fails as
    // well.
    EXPECT_EQ(*c.textFileName != '\0', r.textOpen);
    EXPECT_EQ(c.quotedText, r.settings.quotedText);
  }
}

// A GIF file the user may only read is the GIF file (a change is refused later); a text
// file still has to be one the user may write.
TEST_F(FileArguments, AReadOnlyGifIsTakenAReadOnlyTextFileIsNot) {
  dir.write("ro.gif", GifBuilder().header().trailer().bytes());
  dir.write("no.gif", GifBuilder().header().trailer().bytes());
  dir.write("ro.txt", "text");
  chmod(dir.file("ro.gif").c_str(), 0444);
  chmod(dir.file("no.gif").c_str(), 0000);
  chmod(dir.file("ro.txt").c_str(), 0444);
  chmod(dir.file("pic.gif").c_str(), 0666);
  // Root is not bound by permission bits, so these checks mean something only for an ordinary
  // user. Mode 0444 is enough for a GIF, 0000 is not, and a text file with 0444 is refused.
  // pic.gif was opened to everyone above so that the last check can fail only on ro.txt.
  EXPECT_TRUE(test::checkWithoutRoot(dir.path(), [] {
    const Collected ro = collect({"ro"});
    return !ro.ended && ro.settings.gifName == "RO.GIF" &&
           collect({"no"}).lines ==
               std::vector<std::string>{"", "PROBLEM: No valid GIF file has been specified."} &&
           collect({"pic", "ro.txt"}).lines ==
               std::vector<std::string>{"", "PROBLEM: File  RO.TXT  could not be opened."};
  }));
}

}  // namespace
}  // namespace gifscrib
