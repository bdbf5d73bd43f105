/*
 * Checks how a name is split and looked up under its two forms, DOS and host. A DOS name splits at
 * backslashes and is matched to entries in any case; a host name splits at slashes and is taken as
 * written. The exception is nameExists, which ignores the case of the last component even beside a
 * host path.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include "platform/directory.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

struct PartsCase {
  const char* name;
  NameForm form;
  const char* directory;
  const char* last;
};

TEST(FileNames, DirectoryPartAndLastComponentByForm) {
  const PartsCase cases[] = {
      {"C:\\PICS\\CAT.GIF", NameForm::dos, "C:\\PICS\\", "CAT.GIF"},
      {"CAT.GIF", NameForm::dos, "", "CAT.GIF"},
      {"art/pic.gif", NameForm::dos, "", "art/pic.gif"},
      {"art/pic.gif", NameForm::host, "art/", "pic.gif"},
      {"/abs/a\\b.gif", NameForm::host, "/abs/", "a\\b.gif"},
      {"my pic.gif", NameForm::host, "", "my pic.gif"},
      {"dir/", NameForm::host, "dir/", ""},
  };
  // The two parts joined give the name back. A separator of the other form is an ordinary
  // character, so "art/pic.gif" as a DOS name is all last component.
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.directory, directoryPart(c.name, c.form));
    EXPECT_EQ(c.last, lastComponent(c.name, c.form));
  }
}

TEST(FileNames, HostPathsAreTakenAsWritten) {
  test::TempDir dir;
  dir.makeDir("Art");
  dir.write("Art/Pic.gif", "x");
  EXPECT_EQ("Art/Pic.gif", hostPathOf("Art/Pic.gif", NameForm::host));
  EXPECT_EQ("Art/Pic.gif", hostPathOf("ART\\PIC.GIF", NameForm::dos));
  EXPECT_EQ(std::nullopt, hostPathOf("", NameForm::host));
  EXPECT_TRUE(namesHostEntry("Art/Pic.gif"));
  EXPECT_TRUE(namesHostEntry("Art"));
  EXPECT_TRUE(namesHostEntry(dir.path() + "/Art/"));
  EXPECT_FALSE(namesHostEntry("art/pic.gif"));  // case-sensitive
  EXPECT_FALSE(namesHostEntry("Art/none"));
  EXPECT_FALSE(namesHostEntry(""));
  EXPECT_FALSE(namesHostEntry("/dev/null"));  // neither a regular file nor a directory
}

TEST(FileNames, ACreatedNameBesideAHostPathIsTakenInAnyCase) {
  test::TempDir dir;
  dir.makeDir("art");
  dir.write("art/x1.txt", "x");
  EXPECT_EQ(true, nameExists("art/X1.TXT", NameForm::host));
  EXPECT_EQ(false, nameExists("art/X2.TXT", NameForm::host));
  EXPECT_EQ(false, nameExists("X2.TXT", NameForm::host));
  EXPECT_EQ(std::nullopt, nameExists("none/X1.TXT", NameForm::host));
  // Here the directory part names a regular file, which counts as no directory.
  EXPECT_EQ(std::nullopt, nameExists("art/x1.txt/X1.TXT", NameForm::host));
}

}  // namespace
}  // namespace gifscrib
