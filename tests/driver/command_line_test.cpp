/*
 * Checks how the host's command words are sorted into DOS arguments and host paths.
 * isSwitchGroup() decides which words belong to the switches; readCommandWords() then keeps an
 * existing path with a slash or blank whole and splits the other words as DOS would. The result is
 * two parallel lists, one flag for each argument. Most cases inject the existence check, and the
 * last one asks the real file system.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <set>

#include "driver/main_sequence.h"
#include "driver/switches.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::GifBuilder;
using test::TempDir;

TEST(IsSwitchGroup, WhatTheSwitchTableAndTheScanTake) {
  // A group is one or more switches, each with its own slash, as in /b/c/x3. /a is valid alone but
  // not chained, so /a/b and /b/a fail, and so does an empty switch as in /b/.
  for (const char* word : {"/b", "/V2", "/b/c/x3", "/a", "/A", "/?", "/t+", "/87", "/rx", "/va"}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(isSwitchGroup(word));
  }
  for (const char* word :
       {"/", "/b/", "/bc", "/v10", "/a/b", "/b/a", "/art/pic.gif", "pic/v", "b", "", "/q"}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(isSwitchGroup(word));
  }
}

struct WordsCase {
  const char* name;
  std::vector<std::string> words;
  std::set<std::string> existing;  // what the injected check answers yes to
  std::vector<std::string> args;
  std::vector<bool> hostPaths;
};

TEST(ReadCommandWords, HostPathsStayWholeAtTheirPlace) {
  const WordsCase cases[] = {
      {"nothing exists: the DOS split",
       {"pic", "a b", "x/y"},
       {},
       {"pic", "a", "b", "x/y"},
       {false, false, false, false}},
      {"a slash word that exists",
       {"art/pic.gif", "/v"},
       {"art/pic.gif"},
       {"art/pic.gif", "/v"},
       {true, false}},
      {"blanks stay in one argument",
       {"/x", "my pic.gif", "c d"},
       {"my pic.gif"},
       {"/x", "my pic.gif", "c", "d"},
       {false, true, false, false}},
      {"a tab too", {"a\tb"}, {"a\tb"}, {"a\tb"}, {true}},
      {"a word without slash or blank is a DOS name",
       {"pic.gif"},
       {"pic.gif"},
       {"pic.gif"},
       {false}},
      {"valid switch groups stay switches",
       {"/b", "/v2", "/b/c/x3", "/a", "/?"},
       {"/b", "/v2", "/b/c/x3", "/a", "/?"},
       {"/b", "/v2", "/b/c/x3", "/a", "/?"},
       {false, false, false, false, false}},
      {"a word the switch table rejects can be a host path",
       {"/b/q", "/srv"},
       {"/b/q", "/srv"},
       {"/b/q", "/srv"},
       {true, true}},
  };
  for (const WordsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Existence is answered from the case's own set, so the result does not depend on what the
    // machine has in its root directory.
    const CommandLine line = readCommandWords(
        c.words, [&](std::string_view w) { return c.existing.contains(std::string(w)); });
    EXPECT_EQ(c.args, line.args);
    EXPECT_EQ(c.hostPaths, line.hostPaths);
  }
}

TEST(ReadCommandWords, AnExistingEntryNamedLikeASwitchGroupLeavesItASwitch) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().comment("hello").trailer().bytes());
  // As if "/x" and "/b" were entries of the host's root.
  const CommandLine line =
      readCommandWords({"pic", "/x", "/b"}, [](std::string_view) { return true; });
  test::ProgramRun r;
  r.console = std::make_unique<MemoryConsole>();
  r.exitCode = runGifscrib(*r.console, line);
  EXPECT_EQ(0, r.exitCode);
  EXPECT_TRUE(dir.exists("PIC.BK1"));
  EXPECT_EQ((std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}), dir.read("X1.TXT"));
}

TEST(ReadCommandWords, TheRealHostAnswer) {
  TempDir dir;
  dir.makeDir("art");
  dir.write("art/pic.gif", "x");
  // art/ counts as an existing directory, and art/none has a slash but no entry. The last word
  // exists but has neither slash nor blank, so it remains a DOS name.
  const CommandLine line = readCommandWords({"art/pic.gif", "art/", "art/none", "art"});
  EXPECT_EQ((std::vector<std::string>{"art/pic.gif", "art/", "art/none", "art"}), line.args);
  EXPECT_EQ((std::vector<bool>{true, true, false, false}), line.hostPaths);
}

}  // namespace
}  // namespace gifscrib
