// --help, -h and --version as a Linux user types them, through the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "driver/version.h"
#include "support/detached_run.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::DetachedRun;
using test::runDetached;

TEST(HelpAndVersion, HelpShowsTheUsageScreenAsSlashQuestionMarkDoes) {
  test::TempDir dir;
  const DetachedRun usage = runDetached({"/?"});
  // Without this check two equally empty or broken outputs would compare as equal below.
  ASSERT_NE(std::string::npos, usage.out.find("USAGE:  gifscrib"));
  for (const char* word : {"--help", "-h"}) {
    SCOPED_TRACE(word);
    const DetachedRun r = runDetached({word});
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(usage.out, r.out);
  }
}

TEST(HelpAndVersion, OnlyAsTheOneArgumentInThisCase) {
  test::TempDir dir;
  // The first three differ from the accepted words in case alone; the last two are spelled
  // correctly but have company. Either way the word is treated as an ordinary argument and no GIF
  // is found.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--HELP"}, {"-H"}, {"--Version"}, {"--help", "pic"}, {"pic", "--version"}}) {
    SCOPED_TRACE(args.front());
    const DetachedRun r = runDetached(args);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("", r.err);
    EXPECT_EQ("\nPROBLEM: No valid GIF file has been specified.\n", r.out);
  }
}

TEST(HelpAndVersion, VersionIsOneLineOnStandardOutput) {
  test::TempDir dir;
  const DetachedRun r = runDetached({"--version"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(versionLine() + "\n", r.out);
  // The line above compares versionLine with itself as printed, so this one pins the actual
  // wording.
  EXPECT_TRUE(r.out.starts_with("gifscrib 1.33 (build " GIFSCRIB_VERSION)) << r.out;
}

TEST(HelpAndVersion, AVersionThatCannotBeWrittenIsAnError) {
  test::TempDir dir;
  // Writes to /dev/full fail as on a full disk. The quotes keep a path with spaces together in the
  // shell.
  const std::string command = std::string("'") + GIFSCRIB_BINARY + "' --version >/dev/full 2>&1";
  const int status = std::system(command.c_str());
  // system returns a wait status, not an exit code, so it must be unpacked before the comparison.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(101, WEXITSTATUS(status));
}

TEST(HelpAndVersion, InATerminalVersionIsOnlyItsLine) {
  if (!test::kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  test::TempDir dir;
  test::PtySession pty;
  ASSERT_TRUE(pty.start({"--version"}, dir.path()));
  // The terminal turns the newline into a carriage return and line feed, hence \r\n in the
  // expected output.
  EXPECT_EQ(0, pty.waitExit());
  // No screen is set up: no cursor query, no mode change, nothing but the line.
  EXPECT_EQ(versionLine() + "\r\n", pty.output());
  EXPECT_TRUE(test::sameModes(pty.modesAtStart(), pty.modes()));
}

TEST(HelpAndVersion, InATerminalHelpDrawsTheUsageScreen) {
  if (!test::kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  test::TempDir dir;
  test::PtySession pty;
  ASSERT_TRUE(pty.start({"--help"}, dir.path()));
  EXPECT_TRUE(pty.waitForText("USAGE:  gifscrib [GIF name]"));
  EXPECT_EQ(0, pty.waitExit());
  // Help, unlike the version, sets up the screen, so the terminal must be given back afterwards.
  test::expectGivenBack(pty);
}

}  // namespace
}  // namespace gifscrib
