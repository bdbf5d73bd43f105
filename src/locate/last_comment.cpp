#include "locate/last_comment.h"

#include <array>
#include <optional>

#include "gif/format.h"
#include "locate/chunk_reader.h"
#include "locate/pair_scan.h"
#include "locate/search_screen.h"
#include "locate/validate.h"
#include "platform/buffered_reader.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr std::int64_t kFirstSearchOffset = kSignatureSize;  // no comment starts inside it
constexpr std::size_t kTrailBlock = 1024;

// The pair that straddles the chunk starting at start: 0x21 as the last byte of the
// chunk below, 0xFE as this chunk's first byte.
bool checkSeam(ChunkReader& reader, std::span<const std::uint8_t> chunk, std::int64_t start) {
  return chunk[0] == kCommentLabel && reader.readByteAt(start - 1) == kExtensionIntroducer;
}

bool acceptCandidate(Run& run, ChunkReader& reader, std::int64_t candidate, ValidationMemo& known) {
  const std::optional<ValidComment> valid = validateComment(reader, candidate, &known);
  if (!valid) return false;
  run.lastComment.blank = valid->blank;
  run.lastComment.endOffset = valid->endOffset;
  return true;
}

// The offset of the first byte at or after from whose value keep() rejects; nullopt when
// every byte up to the end of the file is kept.
template <typename Keep>
std::optional<std::int64_t> firstByteNot(File& gif, std::int64_t from, std::int64_t fileSize,
                                         Keep keep) {
  ForwardReader in(gif, from, kTrailBlock, fileSize);
  for (;;) {
    const std::int64_t at = in.offset();
    const std::span<const std::uint8_t> block = in.takeSome(kTrailBlock);
    if (block.empty()) return std::nullopt;
    for (std::size_t k = 0; k < block.size(); ++k) {
      if (!keep(block[k])) return at + static_cast<std::int64_t>(k);
    }
  }
}

}  // namespace

void findLastComment(Run& run) {
  writeSearchHeader(run, "last comment");
  run.lastComment = {};
  const std::int64_t found = scanBackward(run);
  if (found > 0) {
    run.lastComment.startOffset = found;
    checkTrail(run);
    return;
  }
  Console& con = run.console;
  con.setCursor(con.cursorColumn(), con.cursorRow() - 2);
  con.clearToEndOfRow();
  con.write(run.settings.gifName);
  con.writeLine(" does not contain any comments.");
  con.clearToEndOfRow();
}

std::int64_t scanBackward(Run& run) {
  File& gif = *run.gifFile;
  const std::int64_t fileSize = gif.size();
  if (fileSize - 1 < kFirstSearchOffset) return 0;
  ProgressLine progress(run);
  ChunkReader reader(gif, fileSize, ReadDirection::backward);
  ValidationMemo known;
  std::int64_t end = fileSize - 1;
  std::int64_t found = 0;
  while (found == 0) {
    std::int64_t start = end - (kChunkSize - 1);
    const bool lastChunk = start <= kFirstSearchOffset;
    if (lastChunk) start = kFirstSearchOffset;
    progress.show(start, end, fileSize);
    const std::span<const std::uint8_t> chunk = reader.bytes(start, end);
    // Every pair of the chunk from the top down, so that a pair inside image data above
    // the last comment does not hide it; the seam pair lies below all of them.
    for (std::size_t i = previousPair(chunk, chunk.size()); i != kNoPair;
         i = previousPair(chunk, i)) {
      const std::int64_t candidate = start + static_cast<std::int64_t>(i);
      if (acceptCandidate(run, reader, candidate, known)) {
        found = candidate;
        break;
      }
    }
    if (found == 0 && !lastChunk && checkSeam(reader, chunk, start) &&
        acceptCandidate(run, reader, start - 1, known)) {
      found = start - 1;
    }
    end = start - 1;
    if (lastChunk || run.console.keyWaiting()) break;
  }
  endSearch(run);
  return found;
}

void checkTrail(Run& run) {
  File& gif = *run.gifFile;
  const std::int64_t fileSize = gif.size();
  const std::optional<std::int64_t> p =
      firstByteNot(gif, run.lastComment.endOffset + 1, fileSize,
                   [](std::uint8_t b) { return b == kBlockTerminator; });
  if (!p) reportAbnormalEnd(run);
  const bool atEnd = *p == fileSize - 1;
  if (gif.readByteAt(*p) == kTrailer) {
    const bool onlyFiller = atEnd || !firstByteNot(gif, *p + 1, fileSize, [](std::uint8_t b) {
                              return b == 0x00 || b == kEndOfFileByte;
                            });
    run.lastComment.beforeTrailer = onlyFiller ? 1 : 0;
  } else {
    // A single stray byte after the comment's padding cannot be another block.
    if (atEnd) reportAbnormalEnd(run);
    run.lastComment.beforeTrailer = 0;
  }
}

void reportAbnormalEnd(Run& run) {
  clearPreviousRow(run);
  run.console.writeLine("PROBLEM: The specified GIF file terminates abnormally.");
  finish(run);
}

}  // namespace gifscrib
