// The built program under a file-size limit: an embedding that runs into the limit is
// reported and undone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

TEST(EmbedUnderFileSizeLimit, FailsAndLeavesTheGifUnchanged) {
  TempDir dir;
  const Bytes gif = GifBuilder().header().image().comment("old").trailer().bytes();
  dir.write("PIC.GIF", gif);
  dir.write("BIG.TXT", std::string(4 << 20, 't'));
  // No terminal (a new session, input from /dev/null): the screen goes to standard error.
  const std::string command = "cd '" + dir.path() +
                              "' && bash -c 'ulimit -f 1024 && exec setsid -w \"$0\" pic big.txt' " GIFSCRIB_BINARY
                              " </dev/null >/dev/null 2>screen.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(101, WEXITSTATUS(status));
  EXPECT_EQ(gif, dir.read("PIC.GIF"));
  std::ifstream in(dir.file("screen.txt"));
  std::stringstream screen;
  screen << in.rdbuf();
  EXPECT_NE(std::string::npos, screen.str().find("Embedding BIG.TXT in PIC.GIF ...")) << screen.str();
  EXPECT_NE(std::string::npos, screen.str().find("Runtime error 101: ")) << screen.str();
  EXPECT_EQ(std::string::npos, screen.str().find("Completed.")) << screen.str();
}

}  // namespace
}  // namespace gifscrib
