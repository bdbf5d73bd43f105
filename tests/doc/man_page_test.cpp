// The manual page: groff's checks find nothing to warn about, and it names every switch
// of the usage screen.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"
#include "support/shell_command.h"

namespace gifscrib {
namespace {

const std::string kManPage = std::string(GIFSCRIB_SOURCE_DIR) + "/doc/gifscrib.1";

TEST(ManPage, PassesGroffsChecks) {
  ASSERT_TRUE(test::toolInstalled("man")) << "man-db is needed to check the manual page";
  const std::string warnings =
      test::commandOutput("man --warnings -l '" + kManPage + "' 2>&1 >/dev/null");
  EXPECT_EQ("", warnings);
  EXPECT_EQ(0, test::commandStatus("man --warnings -l '" + kManPage + "' >/dev/null 2>&1"));
}

// The switches of the usage screen's rows "║  /x[n]  eXtract ...", as they stand there.
std::vector<std::string> usageSwitches() {
  const test::ProgramRun usage = test::runProgram({"/?"});
  std::vector<std::string> switches;
  for (const std::string& row : usage.lines()) {
    if (row.size() < 4 || row.compare(1, 3, "  /") != 0) continue;
    switches.push_back(row.substr(3, row.find(' ', 3) - 3));
  }
  return switches;
}

TEST(ManPage, NamesEverySwitchOfTheUsageScreen) {
  ASSERT_TRUE(test::toolInstalled("man"));
  const std::string page =
      test::commandOutput("LC_ALL=C.UTF-8 MANWIDTH=200 man -l '" + kManPage + "' 2>/dev/null");
  ASSERT_FALSE(page.empty());
  const std::vector<std::string> switches = usageSwitches();
  ASSERT_EQ(15u, switches.size());
  for (const std::string& s : switches) {
    SCOPED_TRACE(s);
    if (s == "/t\xF1") {  // the plus-minus sign of code page 437
      EXPECT_NE(std::string::npos, page.find("/t+"));
      EXPECT_NE(std::string::npos, page.find("/t-"));
      EXPECT_NE(std::string::npos, page.find("/t\xC2\xB1"));
    } else {
      EXPECT_NE(std::string::npos, page.find(s));
    }
  }
  for (const char* option : {"--help", "-h", "--version"}) {
    EXPECT_NE(std::string::npos, page.find(option)) << option;
  }
}

}  // namespace
}  // namespace gifscrib
