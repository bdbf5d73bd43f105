// Locks on a whole open file: which kinds admit each other, that a lock belongs to its
// open file (another open file of the same process is another holder) and goes when it
// is closed, and the size a lock takes in.
#include <gtest/gtest.h>

#include <optional>

#include "platform/file.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::TempDir;

File openPic() {
  std::optional<File> file = File::openReadWrite("PIC.GIF");
  EXPECT_TRUE(file.has_value());
  return std::move(*file);
}

TEST(FileLock, SharedLocksAdmitEachOtherAndKeepAnExclusiveOneOut) {
  const struct {
    const char* name;
    FileLock held;
    FileLock asked;
    bool taken;
  } cases[] = {
      {"shared beside shared", FileLock::shared, FileLock::shared, true},
      {"exclusive beside shared", FileLock::shared, FileLock::exclusive, false},
      {"shared beside exclusive", FileLock::exclusive, FileLock::shared, false},
      {"exclusive beside exclusive", FileLock::exclusive, FileLock::exclusive, false},
  };
  TempDir dir;
  dir.write("PIC.GIF", std::string("GIF89a;"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File holder = openPic();
    ASSERT_TRUE(holder.tryLock(c.held));
    File other = openPic();
    EXPECT_EQ(c.taken, other.tryLock(c.asked));
    // The holder itself may change its lock.
    EXPECT_TRUE(holder.tryLock(c.held));
    // Gone with the open files that held them.
    holder.close();
    other.close();
    EXPECT_TRUE(openPic().tryLock(FileLock::exclusive));
  }
}

TEST(FileLock, TheSizeIsTakenAgainWhenTheLockIsTaken) {
  TempDir dir;
  dir.write("PIC.GIF", std::string("GIF89a;"));
  File reader = openPic();
  EXPECT_EQ(7, reader.sizeAtOpen());
  {
    // Another run's change, made before this one has its lock.
    File writer = openPic();
    ASSERT_TRUE(writer.tryLock(FileLock::exclusive));
    EXPECT_FALSE(reader.tryLock(FileLock::shared));
    writer.writeAt(7,
                   std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("!!!"), 3));
  }
  EXPECT_EQ(7, reader.sizeAtOpen());
  ASSERT_TRUE(reader.tryLock(FileLock::shared));
  EXPECT_EQ(10, reader.sizeAtOpen());
}

}  // namespace
}  // namespace gifscrib
