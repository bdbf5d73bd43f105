#include "locate/last_comment.h"

#include <array>
#include <optional>

#include "gif/format.h"
#include "locate/chunk_reader.h"
#include "locate/comment_finder.h"
#include "locate/search_screen.h"
#include "platform/buffered_reader.h"
#include "run/run_end.h"
#include "screen/console_text.h"

namespace gifscrib {
namespace {

// What follows the last comment is read in large pieces: a long run of filler behind it
// costs reads of the disk's size, not a read per KiB.
constexpr std::size_t kTrailBlock = 256 * 1024;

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
  const std::int64_t found = searchLastComment(run);
  if (found > 0) {
    run.lastComment.startOffset = found;
    checkTrail(run);
    return;
  }
  Console& con = run.console;
  returnToHeaderLine(run);
  writeText(con, run.settings.gifName);
  con.writeLine(" does not contain any comments.");
  con.clearToEndOfRow();
}

std::int64_t searchLastComment(Run& run) {
  // The last comment is the last of the list the search for all comments numbers, so the
  // file is searched from its start: only the blocks before a 0x21 0xFE tell whether it is
  // a comment.
  File& gif = *run.gifFile;
  ChunkReader reader(gif, gif.size());
  CommentSpot last;
  searchComments(
      run, reader, SIZE_MAX, [&last](const CommentSpot& spot) { last = spot; },
      CommentsWanted::lastOnly);
  run.lastComment.blank = last.blank;
  run.lastComment.endOffset = last.endOffset;
  run.lastComment.inCutBlock = last.inCutBlock;
  return last.startOffset;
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
  finishAfterProblem(run);
}

}  // namespace gifscrib
