// The exit code of whole runs: 1 for every run that ends with a PROBLEM line, 0 for every
// other end the program controls, so that a shell can tell a failure from a success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::runProgram;
using test::TempDir;

// One row describes a run by its arguments and keys, then gives the exit code and the text to look
// for in the final line. Rows name files without creating them, so each depends on the fixed set
// of files the test writes before the run.
struct ExitCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<int> keys;
  int exitCode;
  // Matched as a substring, so a row can hold just the start of a long message.
  const char* lastLine;  // what the transcript's last line holds
};

const ExitCase kExits[] = {
    // Command line and arguments.
    {"no GIF file", {"missing"}, {}, 1, "PROBLEM: No valid GIF file"},
    {"two GIF files", {"pic", "two"}, {}, 1, "PROBLEM: Only one GIF file"},
    {"a missing text file", {"pic", "nothing"}, {}, 1, "PROBLEM: File with name  NOTHING"},
    {"two text files", {"pic", "a.txt", "b.txt"}, {}, 1, "PROBLEM: Only one text file"},
    {"a quote missing", {"pic", "\"hello"}, {}, 1, "PROBLEM: One set of quotes"},
    {"the null string", {"pic", "\"\""}, {}, 1, "PROBLEM: The null string"},
    // Switches and their conflicts.
    {"an invalid switch", {"pic", "/q"}, {}, 1, "PROBLEM: Invalid switch"},
    {"a conflict", {"pic", "/v", "/va"}, {}, 1, "PROBLEM: Only one of  /v"},
    {"/87 while viewing", {"pic", "/87", "/v"}, {}, 1, "may be specified with  /b /c"},
    // The scan's argument.
    {"/a with more", {"/a", "/v", "pic"}, {}, 1, "PROBLEM:  /a  may only be used"},
    {"/a of no directory", {"nowhere", "/a"}, {}, 1, "PROBLEM: Directory  NOWHERE"},
    // What the file holds.
    {"a number above the count", {"pic", "/x4"}, {}, 1, "PROBLEM: Comment number to extract"},
    {"all extraction names taken", {"full", "/x"}, {}, 1, "PROBLEM: To continue, you must"},
    {"all backup names taken", {"full", "/b"}, {}, 1, "PROBLEM: To continue, you must"},
    {"a file that ends abnormally", {"cut", "/v"}, {}, 1, "PROBLEM: The specified GIF file term"},
    {"only filler after the signature",
     {"fill", "/c"},
     {},
     1,
     "PROBLEM: The specified GIF file has"},
    {"/t- over the last block", {"pic", "\"x\"", "/t-"}, {}, 1, "PROBLEM: With  /t-"},
    // Every other end.
    {"a count", {"pic"}, {}, 0, "PIC.GIF contains 3 comments."},
    {"no comments", {"two"}, {}, 0, "TWO.GIF does not contain any comments."},
    {"a removal refused", {"pic", "/r1"}, {'n'}, 0, "Abort chosen."},
    {"a removal done", {"pic", "/r1"}, {'y'}, 0, "Comment #1 erased"},
    {"the usage screen", {"/?"}, {}, 0, "\xC8\xCD"},
    {"a scan", {"/a"}, {}, 0, ""},
};

TEST(ExitCodes, OnePerEnd) {
  for (const ExitCase& c : kExits) {
    SCOPED_TRACE(c.name);
    // A new directory for each row keeps the changes of one run, such as the erasure in "a removal
    // done", from reaching the next.
    TempDir dir;
    // Three comments put /x4 one above the count, while /r1 still has a comment to work on. An
    // image follows comment #1, so removing it has to leave later data in place.
    const Bytes three = GifBuilder()
                            .header()
                            .comment("one")
                            .image()
                            .comment("two")
                            .comment("three")
                            .trailer()
                            .bytes();
    dir.write("PIC.GIF", three);
    dir.write("TWO.GIF", GifBuilder().header().image().trailer().bytes());
    dir.write("FULL.GIF", three);
    // Takes all nine numbered names of both kinds. The extraction names do not depend on the GIF
    // file's name, so /x on any file here would find them taken; the backup names block only
    // FULL.GIF.
    for (int i = 1; i <= 9; ++i) {
      dir.write("X" + std::to_string(i) + ".TXT", "taken");
      dir.write("FULL.BK" + std::to_string(i), "taken");
    }
    // The lone 0x41 stands where the next block or the trailer should begin, so the file breaks
    // off after a complete comment.
    dir.write("CUT.GIF", GifBuilder().header().comment("abc").raw(Bytes{0x41}).bytes());
    dir.write("FILL.GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 0x00, 0x1A, 0x00});
    dir.write("A.TXT", "a");
    dir.write("B.TXT", "b");
    const test::ProgramRun r = runProgram(c.args, c.keys, test::KeyTiming::atPrompts);
    EXPECT_EQ(c.exitCode, r.exitCode);
    const std::vector<std::string> lines = r.lines();
    // Calling back() on an empty vector is undefined, so this has to be an ASSERT. It leaves the
    // whole test, and the rows after a silent run are not tried.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::string::npos, lines.back().find(c.lastLine)) << lines.back();
  }
}

}  // namespace
}  // namespace gifscrib
