/*
 * Runs the directory listing, the DOS name lookup and the current directory calls against real
 * entries in a temporary directory. Relative DOS names such as X1.TXT are looked up there, so the
 * TempDir has to exist before the calls that use them.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

std::vector<std::string> listed(const std::string& hostDir) {
  std::vector<std::string> names;
  const ListedDirectory list(hostDir, ".GIF");
  for (const FoundFile& f : list.files()) names.push_back(f.hostName);
  return names;
}

TEST(ListedDirectory, RegularFilesEndingInTheExtensionInAnyCaseInByteOrder) {
  test::TempDir dir;
  dir.makeDir("gifs");
  for (const char* name :
       {"b.gif", "A.GIF", ".hidden.gif", "c.Gif", "notes.txt", "gif", "x.gifs"}) {
    dir.write(std::string("gifs/") + name, "GIF89a");
  }
  // A directory with a matching name, which the expected list leaves out: the extension alone does
  // not admit an entry.
  dir.makeDir("gifs/folder.gif");
  // In byte order '.' (2Eh) comes before 'A' (41h) and 'A' before 'b' (62h), so upper case sorts
  // ahead of lower case.
  const std::vector<std::string> expected = {".hidden.gif", "A.GIF", "b.gif", "c.Gif"};
  EXPECT_EQ(expected, listed(dir.file("gifs")));
}

TEST(ListedDirectory, OpensTheListedFilesByName) {
  test::TempDir dir;
  dir.makeDir("gifs");
  dir.write("gifs/one.gif", "GIF89a-one");
  const ListedDirectory list(dir.file("gifs"), ".GIF");
  ASSERT_EQ(1u, list.files().size());
  std::optional<File> file = list.openForReading(list.files()[0]);
  ASSERT_TRUE(file);
  EXPECT_EQ(10, file->size());
}

TEST(ListedDirectory, ADirectoryThatCannotBeReadEndsTheRun) {
  test::TempDir dir;
  try {
    const ListedDirectory list(dir.file("missing"), ".GIF");
    // Reached only when the constructor returns; without it a listing that threw nothing would
    // pass unnoticed.
    ADD_FAILURE() << "listed a missing directory";
  } catch (const RunEnd& end) {
    EXPECT_EQ(kPathNotFound, end.exitCode);
  }
}

TEST(DosNameExists, AnyEntryIgnoringCaseAndNoAnswerWithoutItsDirectory) {
  test::TempDir dir;
  dir.write("x1.txt", "");
  dir.makeDir("sub");
  EXPECT_EQ(std::optional<bool>(true), dosNameExists("X1.TXT"));
  EXPECT_EQ(std::optional<bool>(true), dosNameExists("SUB"));
  EXPECT_EQ(std::optional<bool>(false), dosNameExists("X2.TXT"));
  // SUB exists, so the missing file in it is a definite no; NOWHERE does not, so the next call has
  // no answer at all.
  EXPECT_EQ(std::optional<bool>(false), dosNameExists("SUB\\X2.TXT"));
  EXPECT_EQ(std::nullopt, dosNameExists("NOWHERE\\X1.TXT"));
}

TEST(CurrentDirectory, ChangedByDosNameReadInDosFormAndPutBack) {
  test::TempDir dir;
  dir.makeDir("Sub");
  const std::string before = currentDosDirectory();
  {
    SavedDirectory saved;
    ASSERT_TRUE(changeDosDirectory("SUB"));
    const std::string now = currentDosDirectory();
    EXPECT_EQ(before + "\\SUB", now);
    EXPECT_EQ(std::string::npos, now.find_first_of("abcdefghijklmnopqrstuvwxyz"));
    // A failed change is reported by the return value and does not end the run.
    EXPECT_FALSE(changeDosDirectory("MISSING"));
    saved.restore();
  }
  EXPECT_EQ(before, currentDosDirectory());
}

}  // namespace
}  // namespace gifscrib
