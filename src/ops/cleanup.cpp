#include "ops/cleanup.h"

#include <array>
#include <optional>
#include <span>

#include "gif/format.h"
#include "ops/change_guard.h"
#include "platform/buffered_reader.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr std::size_t kTailPiece = 1024;  // the file's tail is read from its end in pieces

bool isFiller(std::uint8_t b) { return b == 0x00 || b == kEndOfFileByte; }

// The offset of the last byte at or above offset 6 that is not filler; nullopt when there
// is none. Reads backward in pieces of 1024 bytes.
std::optional<std::int64_t> lastKeptByte(File& gif, std::int64_t fileSize) {
  BackwardReader in(gif, fileSize, kSignatureSize, kTailPiece);
  for (std::span<const std::uint8_t> piece = in.previous(); !piece.empty(); piece = in.previous()) {
    for (std::size_t k = piece.size(); k-- > 0;) {
      if (!isFiller(piece[k])) return in.offset() + static_cast<std::int64_t>(k);
    }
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
