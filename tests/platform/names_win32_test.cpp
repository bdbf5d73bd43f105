// Windows names, drives and the hidden attribute, and the Win32 errors as DOS numbers.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/run_end.h"
#include "platform/directory.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

// Widens char by char with no code page conversion, so it is right for ASCII text only.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(WindowsNames, CaseIgnoredTheDotOfAnEmptyExtensionDroppedDevicesRefused) {
  test::TempDir dir;
  dir.write("Pic.gif", "GIF89a");
  dir.write("NOTES", "text");
  EXPECT_TRUE(File::openReadWrite("PIC.GIF"));
  EXPECT_TRUE(File::openReadWrite("pic.GIF"));
  EXPECT_TRUE(File::openReadWrite("NOTES."));
  // "nul.gif" is here because Windows may take a device name for the device even with an extension
  // behind it.
  for (const char* device : {"NUL", "CON", "nul.gif", "AUX", "COM1"}) {
    SCOPED_TRACE(device);
    EXPECT_FALSE(File::openReadWrite(device));
    EXPECT_FALSE(File::openReadOnly(device));
  }
}

TEST(WindowsNames, ADriveLetterWithoutABackslashIsThatDrivesCurrentDirectory) {
  test::TempDir dir;
  dir.write("PIC.GIF", "GIF89a");
  const std::string drive = dir.path().substr(0, 2);  // "C:"
  ASSERT_EQ(':', drive[1]);
  EXPECT_TRUE(File::openReadWrite(drive + "PIC.GIF"));
  EXPECT_TRUE(File::openReadWrite(dir.path() + "\\PIC.GIF"));
  // From another drive, a drive's own current directory is the one the command
  // interpreter keeps for it (the variable "=C:").
  ASSERT_TRUE(SetEnvironmentVariableW(wide("=" + drive).c_str(), wide(dir.path()).c_str()));
  // Taken while the temporary directory is still current, so that restore() leads back to it from
  // the other drive.
  SavedDirectory saved;
  // Picks a drive that differs from the temporary directory's: from C: it goes to Z:\, from Z: to
  // C:\. If that drive cannot be entered, the rest is skipped.
  const std::string other = drive == "Z:" ? "C:\\" : "Z:\\";
  if (!SetCurrentDirectoryW(wide(other).c_str())) GTEST_SKIP() << "no second drive";
  EXPECT_TRUE(File::openReadWrite(drive + "PIC.GIF"));
  // The same name without the drive is now looked up on the other drive, which shows that the
  // prefix alone made the open above succeed.
  EXPECT_FALSE(File::openReadWrite("PIC.GIF"));
  // A bare "C:" as the target moves to the directory kept for that drive, not to its root.
  ASSERT_TRUE(changeDosDirectory(drive));
  EXPECT_EQ(currentDosDirectory(), upperDos(dir.path()));
  saved.restore();
}

TEST(WindowsNames, HiddenAndSystemFilesAreListed) {
  test::TempDir dir;
  dir.write("a.gif", "GIF89a");
  dir.write("b.gif", "GIF89a");
  dir.write("c.gif", "GIF89a");
  ASSERT_TRUE(SetFileAttributesW(wide(dir.file("a.gif")).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(wide(dir.file("b.gif")).c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  const ListedDirectory list(dir.path(), ".GIF");
  std::vector<std::string> names;
  for (const FoundFile& f : list.files()) names.push_back(f.hostName);
  EXPECT_EQ((std::vector<std::string>{"a.gif", "b.gif", "c.gif"}), names);
  // Both files are set back to normal attributes before the TempDir goes out of scope.
  SetFileAttributesW(wide(dir.file("a.gif")).c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(wide(dir.file("b.gif")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsNames, ANameOutsideTheCodePageIsListedByItsShortNameOrNotAtAll) {
  test::TempDir dir;
  // Two Chinese characters before the extension, made through the wide API because a narrow name
  // can hold them only under some code pages.
  const std::wstring path = wide(dir.path()) + L"\\\u4e2d\u6587.gif";
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD written = 0;
  WriteFile(h, "GIF89a", 6, &written, nullptr);
  // The handle was opened with share mode 0, so while it stays open the openForReading below would
  // be refused.
  CloseHandle(h);
  const ListedDirectory list(dir.path(), ".GIF");
  // The loop may run zero times, as leaving the file out is allowed. A listed name must hold no
  // '?', the usual substitute for a character the code page lacks, and must open the same 6-byte
  // file.
  for (const FoundFile& f : list.files()) {
    SCOPED_TRACE(f.hostName);
    EXPECT_EQ(std::string::npos, f.hostName.find('?'));
    EXPECT_EQ(6, list.openForReading(f)->size());
  }
  DeleteFileW(path.c_str());
}

TEST(WindowsNames, AHostPathsDirectoryEndsAtEitherSeparator) {
  EXPECT_EQ("C:\\My Pictures\\", directoryPart("C:\\My Pictures\\cat one.gif", NameForm::host));
  EXPECT_EQ("cat one.gif", lastComponent("C:\\My Pictures\\cat one.gif", NameForm::host));
  // The last separator of either kind ends the directory: here that is the backslash after "a",
  // and the slash before it stays inside the part.
  EXPECT_EQ("my pics/a\\", directoryPart("my pics/a\\b c.gif", NameForm::host));
  EXPECT_EQ("C:\\PICS\\", directoryPart("C:\\PICS\\CAT.GIF", NameForm::dos));
}

TEST(WindowsErrors, Win32ErrorsAsTheDosNumbers) {
  struct Case {
    DWORD error;
    int open, read, write;
  };
  // The same Win32 error gives different numbers by operation. ERROR_ACCESS_DENIED, for example,
  // is kAccessDenied for an open or a write but kDiskReadError for a read, and
  // ERROR_INVALID_HANDLE is kFileNotOpen only for reads and writes.
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, kFileNotFound, kDiskReadError, kDiskWriteError},
      {ERROR_PATH_NOT_FOUND, kPathNotFound, kDiskReadError, kDiskWriteError},
      {ERROR_INVALID_DRIVE, kPathNotFound, kDiskReadError, kDiskWriteError},
      {ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles, kDiskReadError, kDiskWriteError},
      {ERROR_ACCESS_DENIED, kAccessDenied, kDiskReadError, kAccessDenied},
      {ERROR_SHARING_VIOLATION, kAccessDenied, kDiskReadError, kAccessDenied},
      {ERROR_DISK_FULL, kDiskWriteError, kDiskReadError, kDiskWriteError},
      {ERROR_INVALID_HANDLE, kAccessDenied, kFileNotOpen, kFileNotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(c.open, dosErrorForOpen(static_cast<int>(c.error)));
    EXPECT_EQ(c.read, dosErrorForRead(static_cast<int>(c.error)));
    EXPECT_EQ(c.write, dosErrorForWrite(static_cast<int>(c.error)));
  }
}

TEST(WindowsProcess, TheProgramsOwnPathIsAnExe) {
  const std::string path = programPath();
  // Stops the test on a short path, since size() - 4 would wrap round below four characters and
  // path[1] needs at least two.
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(".EXE", upperDos(path.substr(path.size() - 4)));
  // A colon in second place means that the path starts with a drive letter.
  EXPECT_EQ(':', path[1]);
}

}  // namespace
}  // namespace gifscrib
