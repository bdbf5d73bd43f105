/*
 * Drives File through opening, reading, writing, truncating and closing on real files in a
 * temporary directory. Failures come in two forms: some opens return an empty optional, while
 * other calls throw RunEnd, whose exit code endCode turns into a plain number to compare. The
 * read-only cases depend on makeReadOnly, which reports whether the permission really binds this
 * process.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/run_end.h"
#include "platform/fault_injection.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The exit code of a call that ends the run, or -1 when it returned.
template <typename Call>
int endCode(Call call) {
  // Only RunEnd is turned into a number; an exception of another type passes through and fails the
  // test.
  try {
    call();
    return -1;
  } catch (const RunEnd& end) {
    return end.exitCode;
  }
}

// Makes a file read-only; false when that does not stop this process from writing it
// (root on POSIX), where the read-only cases are passed over (the POSIX suite checks them
// as an unprivileged user).
bool makeReadOnly(const std::string& path) {
  namespace fs = std::filesystem;
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Tries a real open, because the permission bits alone do not tell whether this process is bound
  // by them. Append mode keeps the content of a file that could be opened after all.
  return !std::ofstream(path, std::ios::binary | std::ios::app);
}

TEST(File, OpensOnlyWritableRegularFiles) {
  test::TempDir dir;
  dir.write("PIC.GIF", "GIF89a");
  dir.write("RO.GIF", "GIF89a");
  const bool readOnlyHolds = makeReadOnly(dir.file("RO.GIF"));
  dir.makeDir("FOLDER.GIF");
  EXPECT_TRUE(File::openReadWrite("PIC.GIF"));
  if (readOnlyHolds) {
    EXPECT_FALSE(File::openReadWrite("RO.GIF"));
  }
  EXPECT_TRUE(File::openReadOnly("RO.GIF"));
  EXPECT_FALSE(File::openReadWrite("FOLDER.GIF"));
  EXPECT_FALSE(File::openReadOnly("FOLDER.GIF"));
  EXPECT_FALSE(File::openReadWrite("MISSING.GIF"));
  EXPECT_FALSE(File::openReadWrite(""));
}

TEST(File, FailedOpensWhereTheRunNeedsTheFileEndWithTheirDosNumbers) {
  test::TempDir dir;
  dir.write("RO.GIF", "GIF89a");
  const bool readOnlyHolds = makeReadOnly(dir.file("RO.GIF"));
  dir.makeDir("FOLDER.GIF");
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"MISSING.GIF", kFileNotFound},
      {"NOWHERE\\PIC.GIF", kPathNotFound},
      {"RO.GIF", kAccessDenied},
      {"FOLDER.GIF", kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Where the permission does not bind, the open would succeed and endCode would give -1 instead
    // of kAccessDenied.
    if (std::string(c.name) == "RO.GIF" && !readOnlyHolds) continue;
    EXPECT_EQ(c.code, endCode([&] { File::openReadWriteOrEnd(c.name); }));
  }
}

TEST(File, ReadsAndWritesAtOffsetsPastFourGiB) {
  test::TempDir dir;
  dir.write("BIG.GIF", "GIF89a");
  File file = *File::openReadWrite("BIG.GIF");
  EXPECT_EQ(6, file.sizeAtOpen());
  // 2^32 + 10 = 4294967306; an offset cut to 32 bits would come out as 10 and land near the start
  // of the file.
  const std::int64_t far = (std::int64_t{1} << 32) + 10;  // the file stays sparse
  const Bytes tail = {0x21, 0xFE, 0x01, 'x', 0x00, 0x3B};
  file.writeAt(far, tail);
  EXPECT_EQ(far + 6, file.size());
  // Two bytes larger than the tail, so that the read has to stop at the end of the file and return
  // 6, not 8.
  Bytes back(8, 0xAA);
  EXPECT_EQ(6u, file.readAt(far, back));  // short at the end
  EXPECT_EQ(tail, Bytes(back.begin(), back.begin() + 6));
  EXPECT_EQ(0x3B, file.readByteAt(far + 5));
  // The byte just before the tail lies in the gap that was never written, which reads as zero.
  EXPECT_EQ(0, file.readByteAt(far - 1));
  // far + 6 equals the file size, the first offset past the end. Here readByteAt ends the run,
  // where readAt returns a short count.
  EXPECT_EQ(kDiskReadError, endCode([&] { file.readByteAt(far + 6); }));
  file.truncate(4);
  EXPECT_EQ(4, file.size());
  Bytes head(10, 0);
  EXPECT_EQ(4u, file.readAt(0, head));
  EXPECT_EQ((Bytes{'G', 'I', 'F', '8'}), Bytes(head.begin(), head.begin() + 4));
  file.sync();
  file.close();
  EXPECT_EQ(Bytes({'G', 'I', 'F', '8'}), dir.read("BIG.GIF"));
}

TEST(File, AClosedFileEndsTheRunAsNotOpen) {
  test::TempDir dir;
  dir.write("PIC.GIF", "GIF89a");
  File file = *File::openReadWrite("PIC.GIF");
  file.close();
  EXPECT_FALSE(file.isOpen());
  Bytes some(2);
  EXPECT_EQ(kFileNotOpen, endCode([&] { file.readAt(0, some); }));
  EXPECT_EQ(kFileNotOpen, endCode([&] { file.writeAt(0, some); }));
  EXPECT_EQ(kFileNotOpen, endCode([&] { file.size(); }));
}

TEST(File, CreatesOnlyNewFiles) {
  test::TempDir dir;
  dir.write("X1.TXT", "old");
  // A name already taken gives an empty optional and leaves the old content alone, whereas the
  // missing directory at the end of this test ends the run.
  EXPECT_FALSE(File::createExclusive("X1.TXT"));
  EXPECT_EQ(Bytes({'o', 'l', 'd'}), dir.read("X1.TXT"));
  {
    std::optional<File> made = File::createExclusive("X2.TXT");
    ASSERT_TRUE(made);
    made->writeAt(0, Bytes{'n', 'e', 'w'});
    made->close();
  }
  EXPECT_EQ(Bytes({'n', 'e', 'w'}), dir.read("X2.TXT"));
  EXPECT_EQ(kPathNotFound, endCode([&] { File::createExclusive("NOWHERE\\X1.TXT"); }));
}

TEST(File, AnInjectedFaultFailsAsAFullDiskWould) {
  test::TempDir dir;
  dir.write("PIC.GIF", "GIF89a");
  File file = *File::openReadWrite("PIC.GIF");
  // With 1 armed, the very next write fails. The file must still begin with 'G', not the 'g' that
  // was to be written.
  armFileFault(1);
  EXPECT_EQ(kDiskWriteError, endCode([&] { file.writeByteAt(0, 'g'); }));
  armFileFault(0);
  EXPECT_EQ(Bytes({'G', 'I', 'F', '8', '9', 'a'}), dir.read("PIC.GIF"));
}

}  // namespace
}  // namespace gifscrib
