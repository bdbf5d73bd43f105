// Which runs are machine runs, and the GNU-style reading of their words.
#include "machine/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gifscrib {
namespace {

using Words = std::vector<std::string>;

// The first word alone decides. "pic --list" is no machine run although the option is there, and
// "-r --list" is none either, although -r is accepted once a machine run has begun. The name must
// match whole: --lists is not --list.
TEST(MachineRun, OnlyAFirstLongOptionOfTheTableMakesOne) {
  struct Case {
    const char* name;
    Words words;
    bool machine;
  };
  const Case cases[] = {
      {"--list first", {"--list", "a.gif"}, true},
      {"a setting first", {"--jobs=2", "--list", "a.gif"}, true},
      {"a setting with a separate value first", {"--format", "csv", "--list", "a"}, true},
      {"a DOS run", {"pic", "/v"}, false},
      {"--list later", {"pic", "--list"}, false},
      {"--help alone keeps its meaning", {"--help"}, false},
      {"--help first keeps its meaning", {"--help", "--list"}, false},
      {"--version", {"--version"}, false},
      {"a short alias first", {"-r", "--list"}, false},
      {"an unknown long option", {"--lists"}, false},
      {"no words", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.machine, isMachineRun(c.words));
  }
}

// One line of words mixes the three ways to write a setting: "--format=csv" with its value
// attached, "--jobs 3" with it in the next word, and the short -r, -0 and -q. Inputs may stand
// among them, and the -r behind "--" is a path, not the setting given earlier.
TEST(MachineOptions, LongOptionsWithEqualsOrASeparateValueAndShortAliases) {
  const MachineParse p =
      parseMachineWords({"--list", "-r", "--format=csv", "--jobs", "3", "-0", "--files-from",
                         "names", "--wait=0.5", "--stdin-name", "x.gif", "-q", "--no-text",
                         "--all-files", "a.gif", "-", "--", "--odd-name.gif", "-r"});
  ASSERT_EQ(MachineParse::Outcome::run, p.outcome) << p.text;
  const MachineSettings& s = p.settings;
  EXPECT_TRUE(s.recursive);
  EXPECT_EQ(RecordFormat::csv, s.format);
  EXPECT_EQ(3, s.jobs);
  EXPECT_TRUE(s.nulSeparated);
  EXPECT_EQ("names", s.filesFrom.value_or(""));
  EXPECT_DOUBLE_EQ(0.5, s.waitSeconds);
  EXPECT_EQ("x.gif", s.stdinName);
  EXPECT_TRUE(s.quiet);
  EXPECT_TRUE(s.noText);
  EXPECT_TRUE(s.allFiles);
  // "-" is an input, and after "--" every word is one.
  EXPECT_EQ((Words{"a.gif", "-", "--odd-name.gif", "-r"}), s.paths);
}

// Only the operation and one input are given, so these values are what a run gets when nothing is
// set. A typed --jobs=0 is refused as bad usage, which leaves 0 free to mean that no number was
// given.
TEST(MachineOptions, DefaultsWithoutSettings) {
  const MachineParse p = parseMachineWords({"--list", "a.gif"});
  ASSERT_EQ(MachineParse::Outcome::run, p.outcome);
  EXPECT_EQ(RecordFormat::jsonLines, p.settings.format);
  EXPECT_EQ(0, p.settings.jobs);  // the usable cores
  EXPECT_DOUBLE_EQ(10, p.settings.waitSeconds);
  EXPECT_FALSE(p.settings.recursive);
}

// In "--wait -1" the -1 is taken as the value and refused as such, so the line names --wait and
// not an unknown option -1. With no operation given, the line names --list, which is the word that
// was left out.
TEST(MachineOptions, BadUsageIsOneLineThatNamesTheOption) {
  struct Case {
    const char* name;
    Words words;
    const char* named;  // what the line must name
  };
  const Case cases[] = {
      {"unknown option", {"--list", "--bogus", "a"}, "--bogus"},
      {"unknown short option", {"--list", "-x", "a"}, "-x"},
      {"jobs not a number", {"--list", "--jobs", "many", "a"}, "--jobs"},
      {"jobs zero", {"--list", "--jobs=0", "a"}, "--jobs"},
      {"negative wait", {"--list", "--wait", "-1", "a"}, "--wait"},
      {"wait not a number", {"--list", "--wait=soon", "a"}, "--wait"},
      {"unknown format", {"--list", "--format", "xml", "a"}, "--format"},
      {"missing value", {"--list", "a", "--files-from"}, "--files-from"},
      {"no operation", {"--jobs", "2", "a"}, "--list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MachineParse p = parseMachineWords(c.words);
    EXPECT_EQ(MachineParse::Outcome::badUsage, p.outcome);
    // The text holds no line break at all, not even at its end.
    EXPECT_EQ(std::string::npos, p.text.find('\n')) << p.text;
    EXPECT_NE(std::string::npos, p.text.find(c.named)) << p.text;
  }
}

// Here --help follows --list, so it is answered as the machine run's own help. The loop runs over
// the option table itself, so a row added there without a mention in the help text fails this
// test.
TEST(MachineOptions, HelpNamesEveryOptionOfTheTable) {
  const MachineParse p = parseMachineWords({"--list", "--help"});
  ASSERT_EQ(MachineParse::Outcome::help, p.outcome);
  for (const MachineOption& row : kMachineOptions) {
    SCOPED_TRACE(std::string(row.longName));
    EXPECT_NE(std::string::npos, p.text.find(std::string(row.longName)));
  }
}

}  // namespace
}  // namespace gifscrib
