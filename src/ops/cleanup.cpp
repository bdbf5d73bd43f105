#include "ops/cleanup.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "gif/format.h"
#include "ops/change_guard.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

// The tail is read backward from the end in pieces that start small (most files end in
// a few filler bytes, if any) and grow to a size that reads a long tail at the disk's pace.
constexpr std::size_t kFirstPiece = 1024;
constexpr std::size_t kLargestPiece = std::size_t{1} << 20;

bool isFiller(std::uint8_t b) { return b == 0x00 || b == kEndOfFileByte; }

// Whether the eight bytes of word are all filler: each is 0x00 or 0x1A. A byte's top bit
// in zeroBytes is set exactly when the byte is 0x00.
bool allFiller(std::uint64_t word) {
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr std::uint64_t eofBytes = 0x1A1A1A1A1A1A1A1Aull;
  const auto zeroBytes = [](std::uint64_t x) { return ~(((x & low7) + low7) | x | low7); };
  return (zeroBytes(word) | zeroBytes(word ^ eofBytes)) == ~low7;
}

// The index of the last byte of bytes that is not filler; nullopt when all are.
std::optional<std::size_t> lastNonFiller(std::span<const std::uint8_t> bytes) {
  std::size_t k = bytes.size();
  while (k >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + k - 8, 8);
    if (!allFiller(word)) break;
    k -= 8;
  }
  while (k-- > 0) {
    if (!isFiller(bytes[k])) return k;
  }
  return std::nullopt;
}

// The offset of the last byte at or above offset 6 that is not filler; nullopt when there
// is none.
std::optional<std::int64_t> lastKeptByte(File& gif, std::int64_t fileSize) {
  std::vector<std::uint8_t> piece;
  std::size_t pieceSize = kFirstPiece;
  for (std::int64_t end = fileSize; end > kSignatureSize;) {
    const std::int64_t start =
        std::max<std::int64_t>(kSignatureSize, end - static_cast<std::int64_t>(pieceSize));
    piece.resize(static_cast<std::size_t>(end - start));
    if (gif.readAt(start, piece) != piece.size()) {
      runtimeError(kDiskReadError, "read " + gif.hostPath(), "the file ended before its size");
    }
    if (const std::optional<std::size_t> k = lastNonFiller(piece)) {
      return start + static_cast<std::int64_t>(*k);
    }
    end = start;
    pieceSize = std::min(kLargestPiece, 2 * pieceSize);
  }
  return std::nullopt;
}

void stampOne(Run& run, const std::uint8_t (&signature)[kSignatureSize], char version) {
  const std::string wanted = std::string("GIF8") + version + "a";
  Console& con = run.console;
  if (std::string(signature, signature + kSignatureSize) == wanted) {
    con.lineEnd();
    con.writeLine("NOTE: The GIF type of the specified GIF file is already " + wanted + ".");
    return;
  }
  ChangeGuard change(*run.gifFile);
  change.keep(kVersionOffset, 1);
  run.gifFile->writeByteAt(kVersionOffset, static_cast<std::uint8_t>(version));
  change.complete();
  con.lineEnd();
  con.writeLine("GIF type of the specified GIF file set to " + wanted + ".");
  change.commit();
}

}  // namespace

void runCleanupAndStamp(Run& run) {
  if (run.settings.embedding()) return;
  if (run.settings.cleanup) {
    run.console.lineEnd();
    cleanTrailingBytes(run);
  }
  stampVersion(run);
}

void cleanTrailingBytes(Run& run) {
  ChangeGuard change(*run.gifFile);
  cleanTrailingBytesWithin(run, change);
  change.commit();
}

void cleanTrailingBytesWithin(Run& run, ChangeGuard& change) {
  File& gif = *run.gifFile;
  const bool embedding = run.settings.embedding();
  Console& con = run.console;
  const std::int64_t fileSize = gif.size();
  if (fileSize == 0 || !isFiller(gif.readByteAt(fileSize - 1))) {
    if (!embedding) con.writeLine("NOTE: The specified GIF file does not end in 00h or 1Ah.");
    return;
  }
  const std::optional<std::int64_t> kept = lastKeptByte(gif, fileSize);
  if (!kept) {
    // Cutting would leave a bare signature: the file is no GIF to repair, so it stays.
    con.writeLine(
        "PROBLEM: The specified GIF file has only 00h and 1Ah bytes after its signature.");
    finishAfterProblem(run);
  }
  con.writeLine("Removing extraneous bytes (beyond GIF terminator) from specified GIF file  ...");
  // What the cut removes goes into the journal, so the change can put it back.
  change.keepRange(*kept + 1, fileSize - (*kept + 1));
  gif.truncate(*kept + 1);
  if (embedding) return;
  change.complete();
  con.writeLine("Completed.");
}

std::int64_t trailingFillerStart(File& gif) {
  const std::int64_t fileSize = gif.size();
  if (fileSize == 0 || !isFiller(gif.readByteAt(fileSize - 1))) return fileSize;
  return lastKeptByte(gif, fileSize).value_or(kSignatureSize - 1) + 1;
}

void stampVersion(Run& run) {
  const RunSettings& s = run.settings;
  if (!s.stamp87 && !s.stamp89) return;
  std::uint8_t signature[kSignatureSize] = {};
  run.gifFile->readAt(0, signature);
  if (s.stamp87) stampOne(run, signature, '7');
  if (s.stamp89) stampOne(run, signature, '9');
}

}  // namespace gifscrib
