/*
 * Checks the removal of 0x00 and 0x1A bytes behind a GIF and the setting of its version to 87a or
 * 89a. The tests write a file, open it through RunOnFile, set the options and compare both the
 * bytes on disk and the output lines. runCleanupAndStamp is the entry for a run without a text to
 * embed and cleans first, then stamps; cleanTrailingBytes is also called directly with a text set,
 * where it reports less. trailingFillerStart, which finds the place to cut, is tested alone
 * against many tail lengths.
 */
#include "ops/cleanup.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gif_builder.h"
#include "support/run_on_file.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::RunOnFile;
using test::TempDir;

// The two spaces before the dots belong to the message, since lines are compared exactly.
const std::string kRemoving =
    "Removing extraneous bytes (beyond GIF terminator) from specified GIF file  ...";

// A GIF of exactly size bytes up to and including its trailer.
Bytes gifOfSize(std::size_t size) {
  GifBuilder gif;
  gif.header().image();
  // One byte is left for the trailer: header and image take 28 bytes, so a size of 5000 gives 5000
  // - 28 - 1 = 4971 bytes of 'p'. A size below 29 would wrap the unsigned subtraction.
  gif.filler(size - gif.size() - 1, 'p');  // stands for image data
  return gif.trailer().bytes();
}

// The GIF is taken by value, so the caller's bytes stay as they were and serve for further cases.
Bytes withTail(Bytes gif, const Bytes& tail) {
  gif.insert(gif.end(), tail.begin(), tail.end());
  return gif;
}

struct CleanupCase {
  const char* name;
  Bytes file;
  std::size_t keptSize;  // the file's size afterwards
  std::vector<std::string> lines;
};

// The tails of 1023, 1024 and 2048 bytes move the trailer across 1024-byte steps counted from the
// end of the file. Cutting goes by byte value and not by GIF structure: in the tail 'x' 0x00 only
// the last byte goes, which leaves 5001 bytes, and the short file needs no trailer at all.
std::vector<CleanupCase> cleanupCases() {
  const Bytes gif = gifOfSize(5000);
  Bytes zeros(3000, 0x00);
  return {
      {"ends in the trailer",
       gif,
       5000,
       {"", "NOTE: The specified GIF file does not end in 00h or 1Ah."}},
      {"0x00 and 0x1A bytes",
       withTail(gif, {0x00, 0x1A, 0x1A}),
       5000,
       {"", kRemoving, "Completed."}},
      {"thousands of 0x00 bytes", withTail(gif, zeros), 5000, {"", kRemoving, "Completed."}},
      {"trailer last byte of a piece",
       withTail(gif, Bytes(1024, 0x00)),
       5000,
       {"", kRemoving, "Completed."}},
      {"trailer first byte of a piece",
       withTail(gif, Bytes(1023, 0x1A)),
       5000,
       {"", kRemoving, "Completed."}},
      {"trailer two pieces down",
       withTail(gif, Bytes(2048, 0x00)),
       5000,
       {"", kRemoving, "Completed."}},
      {"whatever precedes the run is kept",
       withTail(gif, {'x', 0x00}),
       5001,
       {"", kRemoving, "Completed."}},
      {"a short file",
       withTail(Bytes{'G', 'I', 'F', '8', '9', 'a', 'q'}, Bytes(1500, 0x00)),
       7,
       {"", kRemoving, "Completed."}},
  };
}

TEST(CleanTrailingBytes, CutsTheTrailingRun) {
  for (const CleanupCase& c : cleanupCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", c.file);
    RunOnFile r("PIC.GIF");
    r.run.settings.cleanup = 1;
    ASSERT_TRUE(r.call(runCleanupAndStamp));
    // The expected file is a prefix of the original, so the test also fails if a kept byte
    // changes.
    EXPECT_EQ(Bytes(c.file.begin(), c.file.begin() + static_cast<long>(c.keptSize)),
              dir.read("PIC.GIF"));
    EXPECT_EQ(c.lines, r.lines());
  }
}

// The tail is read in growing pieces and looked at eight bytes at a time: the last kept
// byte is found wherever it stands against those bounds, and bytes that differ from the
// filler in a bit or two (0x10, 0x1B, 0x80, 0x9A, 0x01) are kept.
TEST(TrailingFillerStart, FindsTheLastKeptByteAcrossPiecesAndWords) {
  struct Case {
    std::size_t tail;  // filler bytes behind the kept byte
    std::uint8_t kept;
  };
  // The lengths lie on and beside 8, 1024 and 1024 + 2048 = 3072; the longest, 3 << 20, is
  // 3,145,728 bytes.
  const Case cases[] = {{0, 0x3B},    {1, 0x10},    {7, 0x1B},      {8, 0x80},
                        {9, 0x9A},    {1023, 0x01}, {1024, 0x3B},   {1025, 0x10},
                        {3071, 0x1B}, {3072, 0x80}, {200000, 0x3B}, {3 << 20, 0x9A}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tail) + " filler bytes behind " + std::to_string(c.kept));
    Bytes bytes = GifBuilder().header().image().bytes();
    bytes.push_back(c.kept);
    // The offset just behind the kept byte, which is where the filler starts. With a tail of 0 it
    // equals the file size, meaning there is nothing to cut.
    const std::size_t end = bytes.size();
    // The filler repeats 1A 00 00. As 3 does not divide 8, neighbouring eight-byte words differ,
    // and a search for one repeated value would stop too early.
    for (std::size_t k = 0; k < c.tail; ++k) bytes.push_back(k % 3 == 0 ? 0x1A : 0x00);
    dir.write("PIC.GIF", bytes);
    RunOnFile r("PIC.GIF");
    EXPECT_EQ(static_cast<std::int64_t>(end), trailingFillerStart(*r.run.gifFile));
  }
}

TEST(CleanTrailingBytes, LeavesAFileOfNothingButFillerAlone) {
  TempDir dir;
  Bytes file{'G', 'I', 'F', '8', '9', 'a'};
  file.insert(file.end(), 3000, 0x00);
  // The 0x1A among the zeros shows that a mixed run counts as filler too. It reaches down to
  // offset 6, the end of the signature.
  file[2000] = 0x1A;
  dir.write("PIC.GIF", file);
  RunOnFile r("PIC.GIF");
  r.run.settings.cleanup = 1;
  // Stamping is asked for as well, to show that the problem ends the run before the version byte
  // is written.
  r.run.settings.stamp87 = 1;
  EXPECT_FALSE(r.call(runCleanupAndStamp));
  EXPECT_EQ(1, r.exitCode);
  EXPECT_EQ(file, dir.read("PIC.GIF"));  // not cut, not stamped
  EXPECT_EQ(
      (std::vector<std::string>{
          "", "PROBLEM: The specified GIF file has only 00h and 1Ah bytes after its signature."}),
      r.lines());
}

TEST(CleanTrailingBytes, WhileEmbeddingWritesOnlyTheRemovalLine) {
  TempDir dir;
  const Bytes gif = gifOfSize(100);
  dir.write("A.GIF", withTail(gif, {0x1A}));
  dir.write("B.GIF", gif);
  RunOnFile a("A.GIF");
  // A text to embed, quoted or from a file, makes the cleanup terse: no empty line, no
  // "Completed." and, for B.GIF, no note that there was nothing to remove.
  a.run.settings.quotedText = "hello";
  ASSERT_TRUE(a.call(cleanTrailingBytes));
  EXPECT_EQ(gif, dir.read("A.GIF"));
  EXPECT_EQ((std::vector<std::string>{kRemoving}), a.lines());
  RunOnFile b("B.GIF");
  b.run.settings.textFileName = "NOTES.TXT";
  ASSERT_TRUE(b.call(cleanTrailingBytes));
  EXPECT_TRUE(b.lines().empty());
}

TEST(RunCleanupAndStamp, DoesNothingWhenATextIsToBeEmbedded) {
  TempDir dir;
  // Both options would have work to do here, a 0x00 to cut and an 87a to turn into 89a, so an
  // unchanged file proves that neither step ran.
  const Bytes file = withTail(GifBuilder().header("GIF87a").image().trailer().bytes(), {0x00});
  dir.write("PIC.GIF", file);
  RunOnFile r("PIC.GIF");
  r.run.settings.cleanup = 1;
  r.run.settings.stamp89 = 1;
  r.run.settings.quotedText = "hello";
  ASSERT_TRUE(r.call(runCleanupAndStamp));
  EXPECT_EQ(file, dir.read("PIC.GIF"));
  EXPECT_TRUE(r.lines().empty());
}

struct StampCase {
  const char* name;
  const char* signature;
  bool to87;
  const char* result;
  std::string line;
};

const StampCase kStamps[] = {
    {"89a to 87a", "GIF89a", true, "GIF87a", "GIF type of the specified GIF file set to GIF87a."},
    {"87a to 89a", "GIF87a", false, "GIF89a", "GIF type of the specified GIF file set to GIF89a."},
    {"already 87a", "GIF87a", true, "GIF87a",
     "NOTE: The GIF type of the specified GIF file is already GIF87a."},
    {"already 89a", "GIF89a", false, "GIF89a",
     "NOTE: The GIF type of the specified GIF file is already GIF89a."},
};

TEST(StampVersion, SetsTheVersionByte) {
  for (const StampCase& c : kStamps) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes before = GifBuilder().header(c.signature).image().trailer().bytes();
    dir.write("PIC.GIF", before);
    RunOnFile r("PIC.GIF");
    (c.to87 ? r.run.settings.stamp87 : r.run.settings.stamp89) = 1;
    ASSERT_TRUE(r.call(runCleanupAndStamp));
    Bytes expected = before;
    // The two signatures differ only in their fifth character, so one byte at offset 4 is the
    // whole change, and none in the "already" cases.
    expected[4] = static_cast<std::uint8_t>(c.result[4]);
    EXPECT_EQ(expected, dir.read("PIC.GIF"));
    EXPECT_EQ((std::vector<std::string>{"", c.line}), r.lines());
  }
}

TEST(RunCleanupAndStamp, CleansBeforeItStamps) {
  TempDir dir;
  const Bytes gif = GifBuilder().header("GIF87a").image().trailer().bytes();
  dir.write("PIC.GIF", withTail(gif, {0x00, 0x00}));
  RunOnFile r("PIC.GIF");
  r.run.settings.cleanup = 1;
  r.run.settings.stamp89 = 1;
  ASSERT_TRUE(r.call(runCleanupAndStamp));
  Bytes expected = gif;
  expected[4] = '9';
  EXPECT_EQ(expected, dir.read("PIC.GIF"));
  // Each step writes its own empty line first, and the order of the messages shows the order of
  // the steps.
  EXPECT_EQ((std::vector<std::string>{"", kRemoving, "Completed.", "",
                                      "GIF type of the specified GIF file set to GIF89a."}),
            r.lines());
}

}  // namespace
}  // namespace gifscrib
