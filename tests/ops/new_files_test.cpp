// Files the program creates beside the GIF file: an extraction takes the GIF file's
// permission bits (never wider), a backup of a sparse file keeps its holes, and the
// temporary files a killed run leaves are removed by the next run in that directory,
// but never one a live run still writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/durable_files.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

mode_t permissions(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
  return st.st_mode & 07777;
}

TEST(ExtractionFile, TakesTheGifFilesPermissionBits) {
  const mode_t mask = ::umask(022);
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}, mode_t{0755}}) {
    SCOPED_TRACE(std::to_string(mode));
    TempDir dir;
    dir.write("PIC.GIF", GifBuilder().header().image().comment("private").trailer().bytes());
    ::chmod(dir.file("PIC.GIF").c_str(), mode);
    const test::ProgramRun r = test::runProgram({"pic", "/x"});
    EXPECT_EQ(0, r.exitCode) << r.text();
    EXPECT_EQ(mode & 0644, permissions(dir.file("X1.TXT")));
  }
  ::umask(mask);
}

TEST(BackupFile, OfASparseFileKeepsItsHoles) {
  TempDir dir;
  const Bytes gif = GifBuilder().header().image().comment("sparse").trailer().bytes();
  dir.write("PIC.GIF", gif);
  const std::int64_t size = std::int64_t{64} << 20;
  ASSERT_EQ(0, ::truncate(dir.file("PIC.GIF").c_str(), size));
  const test::ProgramRun r = test::runProgram({"pic", "/b"});
  EXPECT_EQ(0, r.exitCode) << r.text();
  struct stat original {};
  struct stat copy {};
  ASSERT_EQ(0, ::stat(dir.file("PIC.GIF").c_str(), &original));
  ASSERT_EQ(0, ::stat(dir.file("PIC.BK1").c_str(), &copy));
  EXPECT_EQ(size, copy.st_size);
  if (original.st_blocks * 512 < size / 2) {  // the file system keeps holes
    EXPECT_LT(copy.st_blocks * 512, std::int64_t{4} << 20);
  }
  EXPECT_EQ(dir.read("PIC.GIF"), dir.read("PIC.BK1"));
}

// A leftover (its writer gone: nothing holds its lock) goes with the next run that
// changes a file in its directory; one a live writer holds stays.
TEST(TemporaryFiles, LeftoversGoButALiveWritersFileStays) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().image().trailer().bytes());
  dir.write(".gifscrib-part-99999-0", std::string("half a backup"));
  {
    const File live = createTemporaryFile("");
    const std::string liveName = live.hostPath();
    const test::ProgramRun r = test::runProgram({"pic", "/89"});
    EXPECT_EQ(0, r.exitCode) << r.text();
    EXPECT_EQ((std::vector<std::string>{liveName, "PIC.GIF"}), dir.names());
  }
  // Its writer closed it without placing it: now it is a leftover too.
  test::runProgram({"pic", "/b"});
  EXPECT_EQ((std::vector<std::string>{"PIC.BK1", "PIC.GIF"}), dir.names());
}

}  // namespace
}  // namespace gifscrib
