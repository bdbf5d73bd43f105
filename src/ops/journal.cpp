#include "ops/journal.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/buffered_reader.h"
#include "platform/durable_files.h"
#include "platform/file_undo.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr std::array<std::uint8_t, 16> kTag = {'g', 'i', 'f', 's', 'c', 'r', 'i', 'b',
                                               ' ', 'j', 'o', 'u', 'r', 'n', 'a', 'l'};
constexpr std::int64_t kHeaderSize = 16 + 8 + 4;
constexpr std::size_t kRecordHead = 1 + 8 + 8;  // kind, offset, length
constexpr std::size_t kRecordTail = 8 + 4;      // the record's own start, check
constexpr std::uint8_t kBytesRecord = 'B';
constexpr std::uint8_t kRunRecord = 'R';
constexpr std::size_t kPiece = 64 * 1024;
constexpr std::int64_t kShortestRun = 32;  // shorter runs go in with the bytes around them

std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

const std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

// CRC-32 (as zip and PNG have it), continued from crc.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  crc = ~crc;
  for (const std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put64(std::uint8_t* at, std::int64_t value) {
  for (int i = 0; i < 8; ++i)
    at[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}
void put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::int64_t get64(const std::uint8_t* at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | at[i];
  return static_cast<std::int64_t>(v);
}
std::uint32_t get32(const std::uint8_t* at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | at[i];
  return v;
}

// Reads exactly into.size() bytes at offset of a journal, without ending the run.
bool readExactly(File& file, std::int64_t offset, std::span<std::uint8_t> into) noexcept {
  try {
    return file.readAt(offset, into) == into.size();
  } catch (...) {
    return false;
  }
}

// The size before the change, from a journal's header; nullopt when the header is not
// whole (the run was killed while it made the journal).
std::optional<std::int64_t> headerSize(File& journal) noexcept {
  std::uint8_t header[kHeaderSize];
  if (!readExactly(journal, 0, header)) return std::nullopt;
  if (!std::equal(kTag.begin(), kTag.end(), header)) return std::nullopt;
  if (crc32(0, std::span(header, 24)) != get32(header + 24)) return std::nullopt;
  const std::int64_t size = get64(header + 16);
  if (size < 0) return std::nullopt;
  return size;
}

// Where the whole records of a journal end: the first one cut short or damaged, or the
// end of the journal, ends them.
std::int64_t endOfWholeRecords(File& journal, std::int64_t journalSize) noexcept {
  std::int64_t at = kHeaderSize;
  std::uint8_t piece[kPiece];
  for (;;) {
    std::uint8_t head[kRecordHead];
    if (!readExactly(journal, at, head)) return at;
    const std::uint8_t kind = head[0];
    const std::int64_t length = get64(head + 9);
    if ((kind != kBytesRecord && kind != kRunRecord) || length < 0 || get64(head + 1) < 0)
      return at;
    const std::int64_t payload = kind == kBytesRecord ? length : 1;
    if (payload > journalSize - at - static_cast<std::int64_t>(kRecordHead + kRecordTail))
      return at;
    std::uint32_t crc = crc32(0, head);
    std::int64_t from = at + static_cast<std::int64_t>(kRecordHead);
    for (std::int64_t left = payload; left > 0;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, kPiece));
      if (!readExactly(journal, from, std::span(piece, n))) return at;
      crc = crc32(crc, std::span(piece, n));
      from += static_cast<std::int64_t>(n);
      left -= static_cast<std::int64_t>(n);
    }
    std::uint8_t tail[kRecordTail];
    if (!readExactly(journal, from, tail)) return at;
    if (get64(tail) != at) return at;
    crc = crc32(crc, std::span(tail, 8));
    if (crc != get32(tail + 8)) return at;
    at = from + static_cast<std::int64_t>(kRecordTail);
  }
}

// Puts back into gif every whole record of the journal, latest first (so the earliest
// copy of a byte kept twice is the one that stays), cuts it to its old size and syncs
// it.
bool playBack(File& gif, File& journal, std::int64_t oldSize) noexcept {
  std::int64_t journalSize = 0;
  try {
    journalSize = journal.size();
  } catch (...) {
    return false;
  }
  std::int64_t at = endOfWholeRecords(journal, journalSize);
  std::uint8_t piece[kPiece];
  std::uint8_t now[kPiece];
  while (at > kHeaderSize) {
    std::uint8_t tail[kRecordTail];
    if (!readExactly(journal, at - static_cast<std::int64_t>(kRecordTail), tail)) return false;
    const std::int64_t start = get64(tail);
    std::uint8_t head[kRecordHead];
    if (start < kHeaderSize || start >= at || !readExactly(journal, start, head)) return false;
    const std::int64_t offset = get64(head + 1);
    const std::int64_t length = get64(head + 9);
    std::int64_t from = start + static_cast<std::int64_t>(kRecordHead);
    if (head[0] == kRunRecord) {
      std::uint8_t byte = 0;
      if (!readExactly(journal, from, std::span(&byte, 1))) return false;
      std::fill_n(piece, kPiece, byte);
    }
    for (std::int64_t done = 0; done < length;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(length - done, kPiece));
      if (head[0] == kBytesRecord && !readExactly(journal, from + done, std::span(piece, n)))
        return false;
      // Bytes the change had not reached yet are left as they are: no write is needed
      // (nor possible, past a file size limit).
      if (!readExactly(gif, offset + done, std::span(now, n)) ||
          !std::equal(piece, piece + n, now)) {
        if (!undoWrite(gif, offset + done, std::span<const std::uint8_t>(piece, n))) return false;
      }
      done += static_cast<std::int64_t>(n);
    }
    at = start;
  }
  return undoTruncate(gif, oldSize) && undoSync(gif);
}

}  // namespace

std::string journalPathFor(const std::string& gifHostPath) {
  return gifHostPath + std::string(kJournalSuffix);
}

Journal::Journal(File& gif, std::int64_t oldSize)
    : gif_(gif),
      journal_([&] {
        const std::string path = journalPathFor(gif.hostPath());
        std::optional<File> made = File::createExclusive(path, NameForm::host, 0600);
        if (!made) runtimeError(kAccessDenied, "create " + path, "a file of that name exists");
        return std::move(*made);
      }()),
      removal_([&]() -> PreparedRemoval {
        try {
          return PreparedRemoval(journal_.hostPath());
        } catch (...) {
          removeHostName(journal_.hostPath());
          throw;
        }
      }()) {
  try {
    std::uint8_t header[kHeaderSize];
    std::copy(kTag.begin(), kTag.end(), header);
    put64(header + 16, oldSize);
    put32(header + 24, crc32(0, std::span(header, 24)));
    append(header);
    journal_.sync();
    // The journal's name is on the disk before the file is touched.
    if (!syncDirectoryOf(journal_.hostPath()))
      runtimeError(kDiskWriteError, "flush the directory of " + journal_.hostPath(), "failed");
  } catch (...) {
    discard();
    throw;
  }
}

void Journal::append(std::span<const std::uint8_t> bytes) {
  journal_.writeAt(end_, bytes);
  end_ += static_cast<std::int64_t>(bytes.size());
}

void Journal::recordBytes(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  const std::int64_t start = end_;
  std::uint8_t head[kRecordHead];
  head[0] = kBytesRecord;
  put64(head + 1, offset);
  put64(head + 9, static_cast<std::int64_t>(bytes.size()));
  std::uint8_t tail[kRecordTail];
  put64(tail, start);
  std::uint32_t crc = crc32(0, head);
  crc = crc32(crc, bytes);
  crc = crc32(crc, std::span(tail, 8));
  put32(tail + 8, crc);
  append(head);
  append(bytes);
  append(tail);
}

void Journal::recordRun(std::int64_t offset, std::int64_t length, std::uint8_t byte) {
  const std::int64_t start = end_;
  std::uint8_t record[kRecordHead + 1 + kRecordTail];
  record[0] = kRunRecord;
  put64(record + 1, offset);
  put64(record + 9, length);
  record[kRecordHead] = byte;
  put64(record + kRecordHead + 1, start);
  put32(record + kRecordHead + 9, crc32(0, std::span(record, kRecordHead + 9)));
  append(record);
}

void Journal::recordRange(std::int64_t offset, std::int64_t count) {
  // Bytes gather in pending until a long run of one byte comes (a run record of its
  // own) or the piece is full.
  std::vector<std::uint8_t> pending;
  pending.reserve(kPiece);
  std::int64_t pendingStart = offset;
  std::int64_t runStart = offset;
  std::int64_t runLength = 0;
  std::uint8_t runByte = 0;
  auto flushPending = [&] {
    if (!pending.empty()) recordBytes(pendingStart, pending);
    pending.clear();
  };
  auto endRun = [&] {
    if (runLength >= kShortestRun) {
      flushPending();
      recordRun(runStart, runLength, runByte);
    } else {
      if (pending.empty()) pendingStart = runStart;
      pending.insert(pending.end(), static_cast<std::size_t>(runLength), runByte);
      if (pending.size() >= kPiece) flushPending();
    }
    runLength = 0;
  };
  ForwardReader in(gif_, offset, kPiece, offset + count, "the file became shorter");
  for (std::int64_t left = count; left > 0;) {
    const std::span<const std::uint8_t> piece =
        in.takeSome(static_cast<std::size_t>(std::min<std::int64_t>(left, kPiece)));
    const std::int64_t pieceStart = offset + (count - left);
    for (auto it = piece.begin(); it != piece.end();) {
      if (runLength > 0 && *it == runByte) {
        const auto runEnd =
            std::find_if_not(it, piece.end(), [&](std::uint8_t b) { return b == runByte; });
        runLength += runEnd - it;
        it = runEnd;
        continue;
      }
      if (runLength > 0) endRun();
      runByte = *it;
      runStart = pieceStart + (it - piece.begin());
      runLength = 1;
      ++it;
    }
    left -= static_cast<std::int64_t>(piece.size());
  }
  if (runLength > 0) endRun();
  flushPending();
}

void Journal::sync() { journal_.sync(); }

bool Journal::rollBack() noexcept {
  if (!open_) return true;
  const std::optional<std::int64_t> oldSize = headerSize(journal_);
  if (!oldSize) {
    // Not even the header was written: the file was not touched.
    discard();
    return true;
  }
  if (!playBack(gif_, journal_, *oldSize)) return false;
  discard();
  return true;
}

void Journal::discard() noexcept {
  if (!open_) return;
  open_ = false;
  removal_.remove();
  // Closed without a report, and unseen by the fault hook: the journal is gone anyway.
  const File closing = std::move(journal_);
}

LeftoverJournal findLeftoverJournal(const File& gif) {
  return findLeftoverJournalOf(gif.hostPath());
}

LeftoverJournal findLeftoverJournalOf(const std::string& gifHostPath) {
  std::optional<File> journal = File::openReadOnly(journalPathFor(gifHostPath), NameForm::host);
  if (!journal) return LeftoverJournal::none;
  return headerSize(*journal) ? LeftoverJournal::complete : LeftoverJournal::incomplete;
}

bool playBackLeftoverJournal(File& gif) noexcept {
  try {
    const std::string path = journalPathFor(gif.hostPath());
    std::optional<File> journal = File::openReadOnly(path, NameForm::host);
    if (!journal) return true;
    const std::optional<std::int64_t> oldSize = headerSize(*journal);
    if (oldSize && !playBack(gif, *journal, *oldSize)) return false;
    return removeHostName(path);
  } catch (...) {
    return false;
  }
}

void recoverInterruptedChange(Run& run, bool mayChange) {
  File& gif = *run.gifFile;
  // What runs killed while they wrote a new file here left is removed as well.
  if (mayChange) removeLeftoverTemporaries(hostDirectoryOf(gif.hostPath()));
  const LeftoverJournal found = findLeftoverJournal(gif);
  if (found == LeftoverJournal::none) return;
  const std::string path = journalPathFor(gif.hostPath());
  if (found == LeftoverJournal::incomplete) {
    // Killed while it made its journal: the run had not touched the file yet.
    removeHostName(path);
    return;
  }
  Console& con = run.console;
  if (!mayChange) {
    reportProblem(run, "PROBLEM: A change was interrupted; its journal is " + path + ".",
                  "The next run that changes " + run.settings.gifName + " undoes it.");
  }
  if (!playBackLeftoverJournal(gif)) {
    runtimeError(kDiskWriteError, "undo the interrupted change from " + path, "failed");
  }
  con.lineEnd();
  con.writeLine("NOTE: An interrupted change to " + run.settings.gifName + " has been undone.");
}

}  // namespace gifscrib
