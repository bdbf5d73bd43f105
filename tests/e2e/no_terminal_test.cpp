// The built program without a terminal: the screen goes to standard output as text, rows
// as they leave the screen and the rest when the run ends, and standard error is never
// written.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/detached_run.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::DetachedRun;
using test::runDetached;

TEST(NoTerminal, UsageScreenGoesToStandardOutput) {
  test::TempDir dir;
  const DetachedRun r = runDetached({});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0u, r.out.find("\n╔═════"));
  EXPECT_NE(std::string::npos,
            r.out.find("║  USAGE:  gifscrib [GIF name] [text name/filename] OR [\"text\"] "
                       "[switches]    ║\n"));
  EXPECT_NE(std::string::npos, r.out.find("║  /t±    embed comment"));
  EXPECT_TRUE(r.out.ends_with("══╝\n"));
}

TEST(NoTerminal, ProblemsEndWithExitCodeOne) {
  test::TempDir dir;
  dir.write("pic.gif", test::GifBuilder().header().trailer().bytes());
  struct Case {
    std::vector<std::string> args;
    const char* transcript;
  };
  const Case cases[] = {
      {{"missing"}, "\nPROBLEM: No valid GIF file has been specified.\n"},
      {{"pic", "/q"}, "\nPROBLEM: Invalid switch specified.\n"},
      // The shell's quoting is undone: the program sees the quotes and the words.
      {{"pic", "\"hello", "world"}, "\nPROBLEM: One set of quotes is missing from [\"text\"]\n"},
      {{"pic", "/a"}, "\nPROBLEM: Directory  PIC  could not be accessed.\n"},
      {{"/a", "/v", "pic"},
       "\nPROBLEM:  /a  may only be used by itself or with a directory name.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const DetachedRun r = runDetached(c.args);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(c.transcript, r.out);
  }
}

// Nobody can page without a terminal: a view too long for the listing is written out.
TEST(NoTerminal, ViewsAreWrittenOutWhole) {
  test::TempDir dir;
  std::string lines;
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
  dir.write("pic.gif",
            test::GifBuilder().header().comment(lines).image().comment(lines).trailer().bytes());
  std::string listed;
  for (int i = 1; i <= 30; ++i) listed += "line " + std::to_string(i) + "\n";
  const DetachedRun view = runDetached({"pic", "/v"});
  EXPECT_EQ(0, view.exitCode);
  EXPECT_EQ("", view.err);
  EXPECT_TRUE(view.out.ends_with("\nThe Last Comment in PIC.GIF reads:\n\n" + listed +
                                 "\nCompleted viewing comment.\n"))
      << view.out;
  const DetachedRun all = runDetached({"pic", "/va"});
  EXPECT_EQ(0, all.exitCode);
  EXPECT_TRUE(all.out.ends_with("\nPIC.GIF contains 2 comments:\n\nCOMMENT #1 reads:\n\n" + listed +
                                "\n\nCOMMENT #2 reads:\n\n" + listed +
                                "\nCompleted viewing comments.\n"))
      << all.out;
}

TEST(NoTerminal, TheReadmesSampleCommand) {
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(GIFSCRIB_SOURCE_DIR);
  const DetachedRun r = runDetached({"samples\\SAMPLE.GIF"});
  std::filesystem::current_path(saved);
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("", r.err);
  EXPECT_EQ("\nSAMPLES\\SAMPLE.GIF contains 3 comments.\n", r.out);
}

}  // namespace
}  // namespace gifscrib
