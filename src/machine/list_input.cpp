#include "machine/list_input.h"

#include <array>
#include <chrono>
#include <new>
#include <optional>
#include <thread>

#include "base/run_end.h"
#include "machine/file_listing.h"
#include "machine/records.h"
#include "platform/file.h"
#include "platform/file_tree.h"

namespace gifscrib {
namespace {

constexpr std::chrono::milliseconds kLockRetry(20);

// What a run end thrown by a read says, without the run-time error's number.
std::string failureOf(const RunEnd& end) {
  const std::string& report = end.report;
  const std::size_t colon = report.find(": ");
  return colon == std::string::npos ? report : report.substr(colon + 2);
}

InputRecord recordOf(const FileListing& listing, const MachineSettings& s, const CommentData& data,
                     const CommentWalk& comments = {}) {
  InputRecord record;
  // A long record goes to a scratch file piece by piece, so that it is never held whole.
  const RecordDrain drain = [&record](std::string& out) {
    if (!record.spilled) {
      std::string failure;
      record.spilled = createScratchFile(record.spillPath, failure);
      if (!record.spilled) runtimeError(kDiskWriteError, "spill a long record", failure);
    }
    record.spilled->writeAt(
        record.spilledBytes,
        std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
    record.spilledBytes += static_cast<std::int64_t>(out.size());
    out.clear();
  };
  if (s.format == RecordFormat::csv) {
    appendCsvRows(listing, !s.noText, data, record.text, comments, drain);
  } else {
    appendJsonRecord(listing, !s.noText, data, record.text, comments, drain);
  }
  record.listed = listing.status == ListingStatus::ok || listing.status == ListingStatus::damaged;
  record.bytesRead = listing.size > 0 ? listing.size : 0;
  return record;
}

InputRecord errorRecord(const std::string& name, std::int64_t size, std::string failure,
                        const MachineSettings& s) {
  return recordOf(errorListing(name, size, std::move(failure)), s, {});
}

// Shares the file with other readers; waits while a run that changes it holds it.
bool lockForReading(File& gif, double waitSeconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(waitSeconds));
  while (!gif.tryLock(FileLock::shared)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockRetry);
  }
  return true;
}

// Lists a file whose first size bytes are its content.
InputRecord listOpenFile(File& gif, std::int64_t size, const std::string& name,
                         const MachineSettings& s) {
  try {
    const FileListing listing = readListing(gif, size, name, !s.noText);
    return recordOf(
        listing, s,
        [&gif](const ListedComment& c) { return c.data ? *c.data : readCommentData(gif, c); },
        [&gif, &listing](const CommentVisit& visit) { forEachComment(gif, listing, visit); });
  } catch (const RunEnd& end) {
    // A read that failed, or a file that shrank or changed while it was read: this file's
    // record says so, and the run goes on with the next.
    return errorRecord(name, size, failureOf(end), s);
  } catch (const std::bad_alloc&) {
    return errorRecord(name, size, "out of memory", s);
  }
}

// Standard input copied to a scratch file, which is then listed as any file.
InputRecord listStandardInput(const std::string& name, const MachineSettings& s) {
  std::string path;
  std::string failure;
  std::optional<File> scratch;
  InputRecord record;
  try {
    scratch = createScratchFile(path, failure);
    if (!scratch) return errorRecord(name, -1, failure, s);
    InputStream in = InputStream::standardInput();
    std::array<std::uint8_t, 64 * 1024> piece{};
    std::int64_t size = 0;
    for (;;) {
      const std::optional<std::size_t> n = in.read(piece, failure);
      if (!n) {
        record = errorRecord(name, -1, "standard input: " + failure, s);
        break;
      }
      if (*n == 0) {
        record = listOpenFile(*scratch, size, name, s);
        break;
      }
      scratch->writeAt(size, std::span(piece.data(), *n));
      size += static_cast<std::int64_t>(*n);
    }
  } catch (const RunEnd& end) {
    record = errorRecord(name, -1, failureOf(end), s);
  }
  scratch.reset();
  removeScratchFile(path);
  return record;
}

}  // namespace

InputRecord listInput(const Input& input, const MachineSettings& s) {
  switch (input.kind) {
    case Input::Kind::failed: return errorRecord(input.name, -1, input.failure, s);
    case Input::Kind::standardInput: return listStandardInput(input.name, s);
    case Input::Kind::file: break;
  }
  std::optional<File> gif;
  try {
    // A file just listed as a regular one is opened at once; a name given is looked at
    // first, so that a FIFO or device is never opened.
    gif = input.listed
              ? File::openListedForReading(workingDirectoryHandle(), input.hostPath, input.hostPath)
              : File::openReadOnly(input.hostPath, NameForm::host);
  } catch (const RunEnd& end) {
    return errorRecord(input.name, -1, failureOf(end), s);
  }
  if (!gif) {
    std::string failure;
    const EntryKind kind = entryKindOf(input.hostPath, failure);
    if (kind == EntryKind::regular) failure = whyNotReadable(input.hostPath);
    if (kind == EntryKind::directory || kind == EntryKind::other) failure = "not a regular file";
    return errorRecord(input.name, -1, failure, s);
  }
  // The size as locked: a run that changed the file has finished by then.
  if (!lockForReading(*gif, s.waitSeconds)) {
    return errorRecord(input.name, gif->sizeAtOpen(), "in use", s);
  }
  return listOpenFile(*gif, gif->sizeAtOpen(), input.name, s);
}

}  // namespace gifscrib
