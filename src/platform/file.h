// An open regular file, read and written at explicit 64-bit offsets. Failures the caller
// did not ask to guard end the run through runtimeError with the DOS error number.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/name_form.h"

namespace gifscrib {

// The host's handle of an open file or directory: a descriptor on POSIX, a HANDLE on
// Windows; kNoHandle when there is none.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

// A lock on a whole open file. Shared locks keep exclusive ones out and admit each other.
enum class FileLock { shared, exclusive };

class File {
 public:
  // Opens an existing regular file, named in DOS form (or as a host path), for reading and
  // writing; nullopt when it is missing, read-only or not a regular file. Never blocks.
  static std::optional<File> openReadWrite(std::string_view name, NameForm form = NameForm::dos);
  // Opens an existing regular file for reading only; nullopt as above.
  static std::optional<File> openReadOnly(std::string_view name, NameForm form = NameForm::dos);
  // Opens an existing regular file for reading and writing where the run cannot go on
  // without it: a failure ends the run with the DOS number (2 missing, 3 no such path,
  // 5 read-only or not a regular file).
  static File openReadWriteOrEnd(std::string_view name, NameForm form = NameForm::dos);
  // The same for a host path, such as one built from a directory listing.
  static File openHostReadWriteOrEnd(const std::string& hostPath);
  // The same, for reading only: a run that changes nothing needs no more.
  static File openReadOnlyOrEnd(std::string_view name, NameForm form = NameForm::dos);
  // For reading only, a file that a directory listing has just shown to be a regular
  // file, named within the listed directory's open descriptor (hostPath: its name in
  // messages); nullopt when the user may not read it. With gone given, nullopt too when
  // the entry has gone since it was listed, or is no longer a regular file (it was deleted
  // or replaced meanwhile), and *gone is set. Any other failure ends the run as above.
  // Made for reading it through at once: the name is not looked at before the open, and
  // the descriptor stays non-blocking (which regular files ignore).
  static std::optional<File> openListedForReading(NativeHandle directory, const std::string& name,
                                                  std::string hostPath, bool* gone = nullptr);
  // Creates a new file under the name as written (a DOS name or a host path), never
  // replacing an entry that exists (checked by the host at creation); nullopt when one
  // exists. Any other failure ends the run.
  static std::optional<File> createExclusive(std::string_view name, NameForm form = NameForm::dos,
                                             unsigned mode = 0666);

  // Takes over a descriptor of a file this run has just created under hostPath.
  static File adoptCreated(NativeHandle fd, std::string hostPath) {
    return File(fd, std::move(hostPath));
  }

  File(File&& other) noexcept;  // move-only: one owner per descriptor
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();  // closes if still open; a failure here is not reported

  bool isOpen() const { return fd_ != kNoHandle; }
  const std::string& hostPath() const { return hostPath_; }
  std::int64_t size() const;
  // The size when the file was opened, or when it was last locked: another run may have
  // changed it until then (-1 for a created file); size() asks again.
  std::int64_t sizeAtOpen() const { return sizeAtOpen_; }
  std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> into);   // short at end
  std::uint8_t readByteAt(std::int64_t offset);                            // the byte must exist
  void writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes);  // all or error
  void writeByteAt(std::int64_t offset, std::uint8_t byte);
  void truncate(std::int64_t length);
  void sync();   // flushes written data to the device
  void close();  // reports a failed close: written data may be lost
  // Locks the whole file for this open file, without waiting: false when another open
  // file holds a lock that conflicts. The lock goes with the open file, however the
  // program ends; an open file of this process counts as another holder as well. A file
  // system that keeps no locks gives true: runs are then not held apart. Once locked, the
  // size is asked again for sizeAtOpen.
  bool tryLock(FileLock kind);
  // The gate: a lock apart from the file's contents that a run passes through on its way to
  // tryLock. A run that waits to change the file holds it exclusive while it waits, so that
  // readers that come after it wait behind it; readers take it shared and give it up once
  // they hold their lock. True where the host keeps no locks.
  bool tryLockGate(FileLock kind);
  void unlockGate();
  NativeHandle descriptor() const { return fd_; }

 private:
  File(NativeHandle fd, std::string hostPath, std::int64_t sizeAtOpen = -1)
      : fd_(fd), hostPath_(std::move(hostPath)), sizeAtOpen_(sizeAtOpen) {}
  NativeHandle fd_ = kNoHandle;
  std::string hostPath_;
  std::int64_t sizeAtOpen_ = -1;
  // The lock this open file holds, where the host does not keep it itself (Windows' locks
  // stack instead of being converted in place).
  std::optional<FileLock> locked_;
};

}  // namespace gifscrib
