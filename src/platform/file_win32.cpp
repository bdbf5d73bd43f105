#include "platform/file.h"

#include <windows.h>

#include <algorithm>

#include "base/run_end.h"
#include "platform/dos_errors.h"
#include "platform/fault_injection.h"
#include "platform/file_names.h"
#include "platform/handle_win32.h"
#include "platform/text_win32.h"
#include "platform/write_all.h"

namespace gifscrib {
namespace {

[[noreturn]] void fail(int code, std::string_view what, const std::string& path, DWORD err) {
  runtimeError(code, std::string(what) + " " + path, errorText(err));
}

// ReadFile takes at most a DWORD; pieces stay well below it.
constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

// "\\.\NUL", "\\.\COM1": what GetFullPathNameW makes of a DOS device name.
bool namesDevice(const std::wstring& path) { return path.rfind(L"\\\\.\\", 0) == 0; }

// Opens an existing regular file (a directory or a device is refused before it is opened,
// and anything that turns out not to be a disk file is closed again); the handle, or
// INVALID_HANDLE_VALUE with the Win32 error (ERROR_DIRECTORY for anything that is not a
// regular file). size receives the file's size.
HANDLE openRegular(const std::string& path, DWORD access, DWORD& err, std::int64_t& size) {
  const std::wstring wide = toWide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // Attributes that cannot be read are let through, so that CreateFileW supplies the real error,
  // such as a missing file.
  if (namesDevice(wide) ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
    err = ERROR_DIRECTORY;
    return INVALID_HANDLE_VALUE;
  }
  // Sharing deletion lets the file be removed by name while this handle is open, which undoCreate
  // relies on.
  const HANDLE h =
      CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = GetLastError();
    return h;
  }
  LARGE_INTEGER length{};
  // A size query that fails is reported in the same way as a handle that is not a disk file.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &length)) {
    CloseHandle(h);
    err = ERROR_DIRECTORY;
    return INVALID_HANDLE_VALUE;
  }
  size = length.QuadPart;
  return h;
}

}  // namespace

// A name without a host path, a missing file and a refused open all come back as nullopt; the
// reason is dropped.
std::optional<File> File::openReadWrite(std::string_view name, NameForm form) {
  auto path = hostPathOf(name, form);
  if (!path) return std::nullopt;
  DWORD err = 0;
  std::int64_t size = 0;
  const HANDLE h = openRegular(*path, GENERIC_READ | GENERIC_WRITE, err, size);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return File(nativeOf(h), *path, size);
}

std::optional<File> File::openReadOnly(std::string_view name, NameForm form) {
  auto path = hostPathOf(name, form);
  if (!path) return std::nullopt;
  DWORD err = 0;
  std::int64_t size = 0;
  const HANDLE h = openRegular(*path, GENERIC_READ, err, size);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return File(nativeOf(h), *path, size);
}

File File::openReadWriteOrEnd(std::string_view name, NameForm form) {
  auto path = hostPathOf(name, form);
  if (!path) runtimeError(kPathNotFound, "open " + std::string(name), "no such path");
  return openHostReadWriteOrEnd(*path);
}

namespace {

[[noreturn]] void failOpen(const std::string& hostPath, DWORD err) {
  if (err == ERROR_DIRECTORY) runtimeError(kAccessDenied, "open " + hostPath, "not a regular file");
  fail(dosErrorForOpen(static_cast<int>(err)), "open", hostPath, err);
}

}  // namespace

File File::openHostReadWriteOrEnd(const std::string& hostPath) {
  DWORD err = 0;
  std::int64_t size = 0;
  const HANDLE h = openRegular(hostPath, GENERIC_READ | GENERIC_WRITE, err, size);
  if (h == INVALID_HANDLE_VALUE) failOpen(hostPath, err);
  return File(nativeOf(h), hostPath, size);
}

File File::openReadOnlyOrEnd(std::string_view name, NameForm form) {
  auto path = hostPathOf(name, form);
  if (!path) runtimeError(kPathNotFound, "open " + std::string(name), "no such path");
  DWORD err = 0;
  std::int64_t size = 0;
  const HANDLE h = openRegular(*path, GENERIC_READ, err, size);
  if (h == INVALID_HANDLE_VALUE) failOpen(*path, err);
  return File(nativeOf(h), *path, size);
}

std::optional<File> File::openListedForReading(NativeHandle, const std::string&,
                                               std::string hostPath, bool* gone) {
  DWORD err = 0;
  std::int64_t size = 0;
  const HANDLE h = openRegular(hostPath, GENERIC_READ, err, size);
  if (h == INVALID_HANDLE_VALUE && err == ERROR_ACCESS_DENIED) return std::nullopt;
  // Deleted, or replaced by what is no regular file.
  if (h == INVALID_HANDLE_VALUE && gone != nullptr &&
      (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_DIRECTORY)) {
    *gone = true;
    return std::nullopt;
  }
  if (h == INVALID_HANDLE_VALUE) failOpen(hostPath, err);
  return File(nativeOf(h), std::move(hostPath), size);
}

std::optional<File> File::createExclusive(std::string_view name, NameForm form, unsigned mode) {
  auto path = hostPathOf(name, form);
  if (!path) runtimeError(kPathNotFound, "create " + std::string(name), "no such path");
  if (fileFaultDue()) runtimeError(kAccessDenied, "create " + *path, "injected fault");
  // A mode without any write permission makes the file read-only, as on POSIX.
  const DWORD attributes = (mode & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  const HANDLE h = CreateFileW(toWide(*path).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return std::nullopt;
    fail(dosErrorForOpen(static_cast<int>(err)), "create", *path, err);
  }
  // Nothing may fail once the file exists and before it has its owner.
  return File(nativeOf(h), std::move(*path));
}

File::File(File&& other) noexcept
    : fd_(other.fd_),
      hostPath_(std::move(other.hostPath_)),
      sizeAtOpen_(other.sizeAtOpen_),
      locked_(other.locked_) {
  // The emptied source closes nothing when it is destroyed. The record of the lock moves along,
  // since the lock belongs to the handle.
  other.fd_ = kNoHandle;
  other.locked_.reset();
}

File& File::operator=(File&& other) noexcept {
  // Moving a file onto itself would otherwise close the very handle it is to keep.
  if (this != &other) {
    if (fd_ != kNoHandle) CloseHandle(handleOf(fd_));
    fd_ = other.fd_;
    hostPath_ = std::move(other.hostPath_);
    sizeAtOpen_ = other.sizeAtOpen_;
    locked_ = other.locked_;
    other.fd_ = kNoHandle;
    other.locked_.reset();
  }
  return *this;
}

// A failure to close goes unreported here; call close() first where it matters.
File::~File() {
  if (fd_ != kNoHandle) CloseHandle(handleOf(fd_));
}

std::int64_t File::size() const {
  if (fd_ == kNoHandle) runtimeError(kFileNotOpen, "size of " + hostPath_, "file not open");
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(handleOf(fd_), &length)) {
    fail(kDiskReadError, "size of", hostPath_, GetLastError());
  }
  return length.QuadPart;
}

std::size_t File::readAt(std::int64_t offset, std::span<std::uint8_t> into) {
  if (fd_ == kNoHandle) runtimeError(kFileNotOpen, "read " + hostPath_, "file not open");
  std::size_t done = 0;
  while (done < into.size()) {
    const DWORD want = static_cast<DWORD>(std::min(into.size() - done, kLargestPiece));
    OVERLAPPED where = overlappedAt(offset + static_cast<std::int64_t>(done));
    DWORD got = 0;
    if (!ReadFile(handleOf(fd_), into.data() + done, want, &got, &where)) {
      const DWORD err = GetLastError();
      if (err == ERROR_HANDLE_EOF) break;
      fail(dosErrorForRead(static_cast<int>(err)), "read", hostPath_, err);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void File::writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (fd_ == kNoHandle) runtimeError(kFileNotOpen, "write " + hostPath_, "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "write " + hostPath_, "injected fault");
  const int err = writeAllAt(fd_, offset, bytes);
  if (err == kNothingWritten)
    runtimeError(kDiskWriteError, "write " + hostPath_, "nothing written");
  if (err != 0) fail(dosErrorForWrite(err), "write", hostPath_, static_cast<DWORD>(err));
}

void File::truncate(std::int64_t length) {
  if (fd_ == kNoHandle) runtimeError(kFileNotOpen, "cut " + hostPath_, "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "cut " + hostPath_, "injected fault");
  LARGE_INTEGER to{};
  to.QuadPart = length;
  // SetEndOfFile cuts at the file pointer, so the pointer has to move first. Leaving it there does
  // not disturb readAt and writeAt, which bring their own offsets. A length beyond the end makes
  // the file longer.
  if (!SetFilePointerEx(handleOf(fd_), to, nullptr, FILE_BEGIN) || !SetEndOfFile(handleOf(fd_))) {
    const DWORD err = GetLastError();
    fail(dosErrorForWrite(static_cast<int>(err)), "cut", hostPath_, err);
  }
}

void File::sync() {
  if (fd_ == kNoHandle) runtimeError(kFileNotOpen, "flush " + hostPath_, "file not open");
  if (fileFaultDue()) runtimeError(kDiskWriteError, "flush " + hostPath_, "injected fault");
  // FlushFileBuffers needs a handle with write access, which one from openReadOnly lacks.
  if (!FlushFileBuffers(handleOf(fd_))) {
    const DWORD err = GetLastError();
    fail(dosErrorForWrite(static_cast<int>(err)), "flush", hostPath_, err);
  }
}

namespace {

// Locks the whole of any length the file may reach, without waiting; the Win32 error, or 0.
// The lock on a file's contents covers the offsets below 2^62, which no file reaches; the
// gate is the byte there.
constexpr DWORD kGateOffsetHigh = 0x40000000;

DWORD lockRange(HANDLE h, FileLock kind, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh) {
  OVERLAPPED from{};
  from.OffsetHigh = offsetHigh;
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (kind == FileLock::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return LockFileEx(h, flags, 0, lengthLow, lengthHigh, &from) ? 0 : GetLastError();
}

DWORD lockWhole(HANDLE h, FileLock kind) { return lockRange(h, kind, 0, 0, kGateOffsetHigh); }

void unlockWhole(HANDLE h) {
  OVERLAPPED from{};
  UnlockFileEx(h, 0, 0, kGateOffsetHigh, &from);
}

// Errors that mean another handle holds the range; tryLock answers false to them instead of ending
// the run.
bool isConflict(DWORD err) {
  return err == ERROR_LOCK_VIOLATION || err == ERROR_SHARING_VIOLATION || err == ERROR_IO_PENDING;
}

}  // namespace

// Windows' locks belong to the handle and go with it, as open file description locks do;
// they also hold off reads and writes through other handles, which no run makes. A lock
// of the other kind is not converted in place: it is given up for the new one, and taken
// again when the new one cannot be had.
bool File::tryLock(FileLock kind) {
  if (fd_ == kNoHandle) runtimeError(kFileNotOpen, "lock " + hostPath_, "file not open");
  const HANDLE h = handleOf(fd_);
  const std::optional<FileLock> before = locked_;
  DWORD err = 0;
  // A lock of the same kind is not taken twice: a second exclusive one would conflict with the
  // first, and a second shared one would need its own unlock.
  if (locked_ != kind) {
    if (locked_) unlockWhole(h);
    locked_.reset();
    err = lockWhole(h, kind);
    if (err == 0) locked_ = kind;
  }
  if (err == 0) {
    LARGE_INTEGER length{};
    // The file may have changed between the open and the lock, so the size is taken afresh, even
    // when the lock was already held.
    if (GetFileSizeEx(h, &length)) sizeAtOpen_ = length.QuadPart;
    return true;
  }
  if (isConflict(err)) {
    // Another handle may have got in since the old lock was given up; locked_ then stays empty,
    // and the file holds no lock.
    if (before && lockWhole(h, *before) == 0) locked_ = before;
    return false;
  }
  // locked_ stays empty, so the next call tries again.
  if (err == ERROR_NOT_SUPPORTED || err == ERROR_INVALID_FUNCTION) return true;  // no locks
  fail(kAccessDenied, "lock", hostPath_, err);
}

// The gate is never converted in place: a run takes it as one kind and gives it up.
bool File::tryLockGate(FileLock kind) {
  if (fd_ == kNoHandle) runtimeError(kFileNotOpen, "lock " + hostPath_, "file not open");
  const DWORD err = lockRange(handleOf(fd_), kind, kGateOffsetHigh, 1, 0);
  if (err == 0) return true;
  if (isConflict(err)) return false;
  if (err == ERROR_NOT_SUPPORTED || err == ERROR_INVALID_FUNCTION) return true;  // no locks
  fail(kAccessDenied, "lock", hostPath_, err);
}

void File::unlockGate() {
  if (fd_ == kNoHandle) return;
  OVERLAPPED from{};
  from.OffsetHigh = kGateOffsetHigh;
  UnlockFileEx(handleOf(fd_), 0, 1, 0, &from);
}

void File::close() {
  if (fd_ == kNoHandle) return;
  const HANDLE h = handleOf(fd_);
  // Cleared before anything can fail, so that neither the destructor nor a second close() closes
  // the handle again.
  fd_ = kNoHandle;
  locked_.reset();
  if (fileFaultDue()) {
    CloseHandle(h);
    runtimeError(kDiskWriteError, "close " + hostPath_, "injected fault");
  }
  if (!CloseHandle(h)) {
    const DWORD err = GetLastError();
    fail(dosErrorForWrite(static_cast<int>(err)), "close", hostPath_, err);
  }
}

}  // namespace gifscrib
