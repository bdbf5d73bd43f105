/*
 * Checks how a backup gets its name and its content. chooseBackupName is tried against real
 * directories prepared in a TempDir, where relative names resolve, so its search for a free number
 * meets actual file names; backupName and extractionName are checked as plain string functions.
 * makeBackup works on a GIF opened through RunOnFile, which collects the output lines and the end
 * code. The files have to exist before RunOnFile opens the GIF.
 */
#include "ops/backup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ops/extract.h"
#include "support/gif_builder.h"
#include "support/run_on_file.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::RunOnFile;
using test::TempDir;

struct NameCase {
  const char* name;
  std::string gifName;
  // Files made beforehand, written with the host's slash even where gifName has a backslash:
  // SUB/CAT.BK1 must count against SUB\CAT.GIF.
  std::vector<std::string> present;
  std::string chosen;
};

TEST(ChooseBackupName, TakesTheFirstFreeNumber) {
  const NameCase cases[] = {
      {"none yet", "CAT.GIF", {}, "CAT.BK1"},
      {"BK1 present", "CAT.GIF", {"CAT.BK1"}, "CAT.BK2"},
      {"a gap is filled", "CAT.GIF", {"CAT.BK1", "CAT.BK3"}, "CAT.BK2"},
      {"lower-case names count", "CAT.GIF", {"cat.bk1", ".x", "Cat.Bk2"}, "CAT.BK3"},
      {"the directory part stays", "SUB\\CAT.GIF", {"SUB/CAT.BK1"}, "SUB\\CAT.BK2"},
      {"a bare dot", "CAT.", {}, "CAT.BK1"},
      {"only the last dot counts", "ART.OLD\\PIC.GIF", {}, "ART.OLD\\PIC.BK1"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.makeDir("SUB");
    dir.makeDir("ART.OLD");
    for (const std::string& name : c.present) dir.write(name, "old backup");
    // No GIF is opened here; the name is chosen from settings.gifName and the directory alone.
    RunOnFile o;
    o.run.settings.gifName = c.gifName;
    EXPECT_EQ(c.chosen, chooseBackupName(o.run));
  }
}

TEST(MakeBackup, NineBackupsStopTheRunAndChangeNothing) {
  TempDir dir;
  dir.write("CAT.GIF", GifBuilder().header().image().trailer().bytes());
  for (int i = 1; i <= 9; ++i) dir.write("CAT.BK" + std::to_string(i), "old backup");
  // The names are taken before the run, so a tenth backup or a leftover partial copy would show in
  // the comparison below.
  const auto before = dir.names();
  RunOnFile o("CAT.GIF");
  EXPECT_EQ(1, o.endCode(makeBackup));
  EXPECT_EQ((std::vector<std::string>{
                "", "PROBLEM: To continue, you must delete at least one existing backup file."}),
            o.lines());
  EXPECT_EQ(before, dir.names());
}

TEST(MakeBackup, CopiesContentPermissionsAndTimeAndKeepsWorkingOnTheGif) {
  TempDir dir;
  // The 300,000 filler bytes stand behind the trailer, so a copy that stopped at the end of the
  // GIF data would fail.
  const Bytes gif =
      GifBuilder().header().image().comment("hello").trailer().filler(300000, 0x1A).bytes();
  dir.write("CAT.GIF", gif);
  dir.write("CAT.BK1", "old backup");
  ASSERT_EQ(0, chmod(dir.file("CAT.GIF").c_str(), 0640));
  // Access time first, then modification time; the 700 nanoseconds show whether the copy keeps
  // more than whole seconds.
  const struct timespec times[2] = {{1000000000, 5}, {1200000000, 700}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, dir.file("CAT.GIF").c_str(), times, 0));
  // The times are read back because a file system may store them more coarsely than they were set;
  // the copy is compared with what was really stored.
  struct stat original {};
  ASSERT_EQ(0, stat(dir.file("CAT.GIF").c_str(), &original));

  RunOnFile o("CAT.GIF");
  makeBackup(o.run);
  EXPECT_EQ((std::vector<std::string>{"", "Making backup CAT.BK2 of CAT.GIF ...", "Completed."}),
            o.lines());
  EXPECT_EQ(gif, dir.read("CAT.BK2"));
  struct stat copy {};
  ASSERT_EQ(0, stat(dir.file("CAT.BK2").c_str(), &copy));
  // The mask drops the file type bits, which st_mode holds beside the permissions.
  EXPECT_EQ(0640u, copy.st_mode & 07777);
  EXPECT_EQ(original.st_mtim.tv_sec, copy.st_mtim.tv_sec);
  EXPECT_EQ(original.st_mtim.tv_nsec, copy.st_mtim.tv_nsec);

  // The run goes on with the GIF file itself: same name, same inode.
  o.run.gifFile->writeByteAt(4, '7');
  struct stat after {};
  ASSERT_EQ(0, stat(dir.file("CAT.GIF").c_str(), &after));
  EXPECT_EQ(original.st_ino, after.st_ino);
  EXPECT_EQ('7', dir.read("CAT.GIF")[4]);
  EXPECT_EQ('9', dir.read("CAT.BK2")[4]);
}

}  // namespace
}  // namespace gifscrib

namespace gifscrib {
namespace {

TEST(BackupName, BesideAHostPathTheLastComponentsDotCounts) {
  struct Case {
    const char* gif;
    const char* backup;
  };
  const Case cases[] = {
      {"art/pic.gif", "art/pic.BK1"},     {"my dir.v2/My Pic.gif", "my dir.v2/My Pic.BK1"},
      {"../up/pic", "../up/pic.BK1"},     {"./art.old/pic", "./art.old/pic.BK1"},
      {"art/.hidden", "art/.hidden.BK1"}, {"art/pic.", "art/pic.BK1"},
      {"pic.tar.gif", "pic.tar.BK1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gif);
    // In host form a backslash is no separator to rely on: the slash bounds the last component,
    // and a dot that opens it starts no extension, so art/.hidden becomes art/.hidden.BK1.
    EXPECT_EQ(c.backup, backupName(c.gif, 1, NameForm::host));
  }
  EXPECT_EQ("C:\\ART.OLD\\PIC.BK3", backupName("C:\\ART.OLD\\PIC.GIF", 3));
}

TEST(ExtractionName, BesideAHostPath) {
  EXPECT_EQ("art/X1.TXT", extractionName("art/pic.gif", 1, 0, NameForm::host));
  // The 2 is the place in the series and the 3 the comment number; a comment number of 0 leaves
  // out the # part.
  EXPECT_EQ("/abs/dir/X2#3.TXT", extractionName("/abs/dir/p.gif", 2, 3, NameForm::host));
  EXPECT_EQ("X1.TXT", extractionName("my pic.gif", 1, 0, NameForm::host));
}

}  // namespace
}  // namespace gifscrib
