/*
 * Runs DOS names through a table of expected host paths, looked up from a temporary directory. An
 * existing entry gives its own spelling, a new name keeps the spelling asked for apart from a
 * final dot, and another drive or a forward slash gives no path.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace gifscrib {
namespace {

struct PathCase {
  const char* dosName;
  const char* hostPath;  // relative to the temporary directory; nullptr = no host path
};

TEST(HostPathFor, CaseInsensitiveComponentsAndTheDotOfAnEmptyExtension) {
  test::TempDir dir;
  dir.makeDir("Art");
  dir.write("Art/pic.gif", "x");
  dir.write("notes", "x");
  dir.write("both", "x");
  dir.write("both.", "x");
  const PathCase cases[] = {
      {"ART\\PIC.GIF", "Art/pic.gif"},
      {"art\\Pic.Gif", "Art/pic.gif"},
      {"NOTES.", "notes"},
      {"NOTES..", "notes"},
      {"BOTH.", "both."},  // an entry that really ends in a dot wins
      {"NEW.TXT", "NEW.TXT"},
      {"NEW.", "NEW"},
      {"C:ART", "Art"},
      {"D:ART", nullptr},
      {"ART/PIC.GIF", nullptr},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.dosName);
    const std::optional<std::string> path = hostPathFor(c.dosName);
    if (c.hostPath == nullptr) {
      EXPECT_FALSE(path);
    } else {
      // A missing path becomes "(none)", so it fails as a readable mismatch.
      EXPECT_EQ(c.hostPath, path.value_or("(none)"));
    }
  }
  EXPECT_EQ("/", hostPathFor("C:\\").value_or("(none)"));
}

}  // namespace
}  // namespace gifscrib
