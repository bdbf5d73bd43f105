// Replacing a GIF file by its changed copy on a POSIX host: the name keeps its
// permissions and owner, a symbolic link keeps leading to the file it led to, a file with
// two names is changed in place so both keep it, and where no new file can be made the
// old one stays as it was.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/run_end.h"
#include "machine/rewrite.h"
#include "machine/write_apply.h"
#include "machine/write_layout.h"
#include "machine/write_plan.h"
#include "platform/file_replace.h"
#include "support/gif_pieces.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifPieces;
using test::TempDir;

const GifPieces& pieces() {
  static const GifPieces p = GifPieces().screen().comment("one").image().comment("two").trailer();
  return p;
}

// The file without its first comment: a change that moves bytes, made by replacement.
Bytes withoutFirst() { return GifPieces().screen().image().comment("two").trailer().bytes(); }

ChangeWay removeFirst(const std::string& path) {
  File gif = *File::openReadWrite(path, NameForm::host);
  const GifLayout layout = readLayout(gif, gif.size());
  const WritePlan plan = planRemoval(layout, *parseCommentSelection("1"));
  return applyPlan(gif, path, plan).way;
}

std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct stat statOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
  return st;
}

TEST(WriteReplace, TheNewFileKeepsModeOwnerAndGroup) {
  TempDir dir;
  dir.write("pic.gif", pieces().bytes());
  const std::string path = dir.file("pic.gif");
  ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(0, ::chown(path.c_str(), 65534, 65534));
  }
  const ino_t before = statOf(path).st_ino;
  EXPECT_EQ(ChangeWay::replaced, removeFirst(path));
  const struct stat after = statOf(path);
  EXPECT_NE(before, after.st_ino);  // a new file under the name
  EXPECT_EQ(0640u, after.st_mode & 07777);
  if (root) {
    EXPECT_EQ(65534u, after.st_uid);
    EXPECT_EQ(65534u, after.st_gid);
  }
  EXPECT_EQ(withoutFirst(), dir.read("pic.gif"));
  EXPECT_EQ(std::vector<std::string>{"pic.gif"}, dir.names());
}

TEST(WriteReplace, ASymbolicLinkKeepsLeadingToTheChangedFile) {
  TempDir dir;
  dir.makeDir("real");
  dir.write("real/pic.gif", pieces().bytes());
  ASSERT_EQ(0, ::symlink("real/pic.gif", dir.file("link.gif").c_str()));
  EXPECT_EQ(ChangeWay::replaced, removeFirst(dir.file("link.gif")));
  struct stat link {};
  ASSERT_EQ(0, ::lstat(dir.file("link.gif").c_str(), &link));
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(withoutFirst(), dir.read("real/pic.gif"));
  EXPECT_EQ(withoutFirst(), dir.read("link.gif"));
  // The new file was made beside the target, and nothing is left there or here.
  EXPECT_EQ((std::vector<std::string>{"link.gif", "real"}), dir.names());
  EXPECT_EQ(std::vector<std::string>{"pic.gif"}, entriesOf(dir.file("real")));
}

TEST(WriteReplace, AFileWithTwoNamesIsChangedInPlace) {
  TempDir dir;
  dir.write("pic.gif", pieces().bytes());
  ASSERT_EQ(0, ::link(dir.file("pic.gif").c_str(), dir.file("other.gif").c_str()));
  const ino_t before = statOf(dir.file("pic.gif")).st_ino;
  EXPECT_EQ(ChangeWay::inPlace, removeFirst(dir.file("pic.gif")));
  EXPECT_EQ(before, statOf(dir.file("pic.gif")).st_ino);
  EXPECT_EQ(withoutFirst(), dir.read("pic.gif"));
  EXPECT_EQ(withoutFirst(), dir.read("other.gif"));
  EXPECT_EQ(2u, statOf(dir.file("other.gif")).st_nlink);
}

TEST(WriteReplace, AReadOnlyDirectoryLeavesTheFileAsItWas) {
  TempDir dir;
  dir.makeDir("ro");
  dir.write("ro/pic.gif", pieces().bytes());
  const std::string path = dir.file("ro/pic.gif");
  ASSERT_EQ(0, ::chmod(path.c_str(), 0666));
  ASSERT_EQ(0, ::chmod(dir.file("ro").c_str(), 0555));
  const bool held = test::checkWithoutRoot(dir.path(), [&] {
    try {
      removeFirst(path);
    } catch (const RunEnd& end) {
      return end.exitCode == kAccessDenied &&
             end.report.find("Permission denied") != std::string::npos;
    }
    return false;
  });
  EXPECT_TRUE(held);
  ::chmod(dir.file("ro").c_str(), 0755);
  EXPECT_EQ(pieces().bytes(), dir.read("ro/pic.gif"));
  EXPECT_EQ(std::vector<std::string>{"pic.gif"}, entriesOf(dir.file("ro")));
}

TEST(WriteReplace, AWaitingRunSeesThatTheNameLeadsToANewFile) {
  TempDir dir;
  dir.write("pic.gif", pieces().bytes());
  const std::string path = dir.file("pic.gif");
  File waiting = *File::openReadOnly(path, NameForm::host);
  EXPECT_TRUE(namesOpenFile(path, waiting));
  removeFirst(path);
  EXPECT_FALSE(namesOpenFile(path, waiting));
}

}  // namespace
}  // namespace gifscrib
