// Whole runs with file names in UTF-8, as a POSIX host stores them under a UTF-8 locale.
#include <gtest/gtest.h>

#include "screen/console_memory.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

Bytes twoComments() {
  return GifBuilder().header().comment("first").image().comment("second").trailer().bytes();
}

// A run on a memory console under a UTF-8 locale (or not): what its transcript holds.
std::string transcriptOf(const std::vector<std::string>& args, bool utf8) {
  auto console = std::make_unique<MemoryConsole>();
  console->setShowsUnicode(utf8);
  console->setNamesAreUtf8(utf8);
  const test::ProgramRun run = test::runProgramOn(std::move(console), args);
  return run.console->transcript();
}

struct Utf8Case {
  const char* name;
  std::vector<std::string> args;
  bool utf8;
  std::string transcript;
};

TEST(Utf8Names, ShownAsTheirCharactersUnderAUtf8Locale) {
  const std::string cafe = "caf\xc3\xa9.gif";  // U+00E9
  const std::string cat = "\xe7\x8c\xab.gif";  // U+732B, two columns
  const Utf8Case cases[] = {
      {"count", {cafe}, true, "\ncaf\xc3\xa9.gif contains 2 comments.\n"},
      {"a wide character",
       {cat, "/x"},
       true,
       "\nSearching for last comment in \xe7\x8c\xab.gif (Spacebar aborts) ...\n"
       "Extracting Last Comment to X1.TXT ...\nCompleted.\n"},
      {"the listing's header",
       {cat, "/v"},
       true,
       "\nSearching for last comment in \xe7\x8c\xab.gif (Spacebar aborts) ...\n"
       "The Last Comment in \xe7\x8c\xab.gif reads:\n\nsecond\n"},
      // Padded by columns; a name that is no UTF-8 (Latin-1 here) shows byte by byte.
      {"scan rows",
       {"/a", "."},
       true,
       "\n./caf\xc3\xa9.gif     contains 2 comments.\n"
       "./late\xce\x98.gif    contains 2 comments.\n"
       "./\xe7\x8c\xab.gif       contains 2 comments.\n"},
      {"a problem line",
       {"/a", "gone\xc3\xa9"},
       true,
       "\nPROBLEM: Directory  GONE\xc3\xa9  could not be accessed.\n"},
      // Without a UTF-8 locale each byte shows as its code page 437 glyph, as before.
      {"other locales", {cafe}, false, "\ncaf\xe2\x94\x9c\xe2\x8c\x90.gif contains 2 comments.\n"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(cafe, twoComments());
    dir.write(cat, twoComments());
    dir.write("late\xe9.gif", twoComments());
    EXPECT_EQ(c.transcript, transcriptOf(c.args, c.utf8));
  }
}

}  // namespace
}  // namespace gifscrib
