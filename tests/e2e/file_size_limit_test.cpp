// The built program under a file-size limit: an embedding that runs into the limit is
// reported and undone.
#include <gtest/gtest.h>

#include "support/detached_run.h"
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
  // No terminal (a new session, input at its end): the screen goes to standard error.
  const test::DetachedRun r = test::runDetached({"pic", "big.txt"}, {}, 1 << 20);
  EXPECT_EQ(101, r.exitCode);
  EXPECT_EQ(gif, dir.read("PIC.GIF"));
  EXPECT_NE(std::string::npos, r.out.find("Embedding BIG.TXT in PIC.GIF ...")) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("Runtime error 101: ")) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("Completed.")) << r.out;
}

}  // namespace
}  // namespace gifscrib
