// What `cmake --install` puts under a prefix, and the bash completion it installs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "driver/version.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::commandOutput;
using test::commandStatus;
using test::TempDir;

// Reads in binary mode, so that the comparisons are of the files' exact bytes. A file that cannot
// be opened gives an empty string, not an error.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(Install, TheProgramItsManualPageAndItsCompletion) {
  TempDir dir;
  const std::string prefix = dir.file("prefix");
  // Installs from the build tree into the temporary directory, so the program has to be built
  // before. The quotes keep paths with spaces whole, and the checks below need the installed
  // files, hence the ASSERT.
  ASSERT_EQ(0, commandStatus(std::string("'") + GIFSCRIB_CMAKE + "' --install '" +
                             GIFSCRIB_BINARY_DIR + "' --prefix '" + prefix + "' >/dev/null"));
  EXPECT_EQ(versionLine() + "\n", commandOutput("'" + prefix + "/bin/gifscrib' --version"));
  EXPECT_EQ(contents(std::string(GIFSCRIB_SOURCE_DIR) + "/doc/gifscrib.1"),
            contents(prefix + "/share/man/man1/gifscrib.1"));
  EXPECT_EQ(contents(std::string(GIFSCRIB_SOURCE_DIR) + "/contrib/gifscrib.bash-completion"),
            contents(prefix + "/share/bash-completion/completions/gifscrib"));
}

// The words the completion offers for the word being typed, one per line.
std::string completions(const std::string& word) {
  // The script's path travels in the environment and the word as $1 (the "_" is $0), which spares
  // a further level of quoting; the word itself must hold no single quote. Bash's own completion
  // variables are set by hand before _gifscrib is called. With nothing to offer, printf still
  // writes one empty line.
  return commandOutput(std::string("GIFSCRIB_COMPLETION='") + GIFSCRIB_SOURCE_DIR +
                       "/contrib/gifscrib.bash-completion' bash -c 'source "
                       "\"$GIFSCRIB_COMPLETION\"; COMP_WORDS=(gifscrib \"$1\"); COMP_CWORD=1; "
                       "_gifscrib; printf \"%s\\n\" \"${COMPREPLY[@]}\"' _ '" +
                       word + "' 2>/dev/null");
}

TEST(BashCompletion, SwitchesAfterASlashAndGifFilesFirst) {
  ASSERT_TRUE(test::toolInstalled("bash"));
  TempDir dir;
  dir.makeDir("art");
  dir.write("art/pic.gif", "x");
  dir.write("art/notes.txt", "x");
  dir.write("b.TXT", "x");
  dir.write("c.GIF", "x");
  dir.write("d.gif", "x");
  dir.makeDir("e");
  struct Case {
    const char* word;
    const char* offered;
  };
  // A switch typed in upper case is offered in lower case, but switches already complete in the
  // word stay as typed: "/b/C/t" keeps its "C". For files the order counts too: GIF files, then
  // directories, then the rest, so art/pic.gif comes before art/notes.txt.
  const Case cases[] = {
      {"/v", "/v\n/v1\n/v2\n/v3\n/v4\n/v5\n/v6\n/v7\n/v8\n/v9\n/va\n"},
      {"/R", "/r\n/r1\n/r2\n/r3\n/r4\n/r5\n/r6\n/r7\n/r8\n/r9\n/rx\n"},
      {"/b/C/t", "/b/C/t+\n/b/C/t-\n"},
      {"/8", "/87\n/89\n"},
      {"", "c.GIF\nd.gif\nart\ne\nb.TXT\n"},
      {"art/", "art/pic.gif\nart/notes.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(c.offered, completions(c.word));
  }
  const std::string all = completions("/");
  // The newline pins the end of an offered word, so a longer switch that merely begins the same
  // way does not pass.
  for (const char* s : {"/a\n", "/e-\n", "/m\n", "/t+\n", "/89\n", "/?\n"}) {
    EXPECT_NE(std::string::npos, all.find(s)) << s;
  }
  // A path from the root, where no switch fits.
  EXPECT_EQ(dir.path() + "/art\n", completions(dir.path() + "/ar"));
}

}  // namespace
}  // namespace gifscrib
