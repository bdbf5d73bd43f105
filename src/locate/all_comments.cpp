#include "locate/all_comments.h"

#include <optional>

#include "gif/format.h"
#include "locate/chunk_reader.h"
#include "locate/pair_scan.h"
#include "locate/search_screen.h"
#include "locate/validate.h"
#include "platform/file_names.h"

namespace gifscrib {
namespace {

constexpr std::int64_t kFirstSearchOffset = kSignatureSize;  // no comment starts inside it
constexpr std::uint8_t kTableFull = 10;  // the tenth comment stands for "more than nine"

// The pair that straddles the end of the chunk ending at end: 0x21 as its last byte,
// 0xFE as the first byte of the chunk above.
bool checkSeam(ChunkReader& reader, std::span<const std::uint8_t> chunk, std::int64_t end) {
  return chunk.back() == kExtensionIntroducer && end + 1 < reader.fileSize() &&
         reader.readByteAt(end + 1) == kCommentLabel;
}

void appendIfValid(Run& run, ChunkReader& reader, std::int64_t candidate, ValidationMemo& known) {
  const std::optional<ValidComment> valid = validateComment(reader, candidate, &known);
  if (!valid) return;
  CommentTable& table = run.commentTable;
  ++table.commentsFound;
  CommentSpot& spot = table.spots[table.commentsFound];
  spot = {};
  spot.startOffset = candidate;
  spot.endOffset = valid->endOffset;
  spot.blank = valid->blank;
}

// Moves the cursor from the row below a search's progress line onto its header line and
// clears that line.
void returnToHeaderLine(Console& con) {
  con.setCursor(con.cursorColumn(), con.cursorRow() - 2);
  con.clearToEndOfRow();
}

}  // namespace

void findAllComments(Run& run) {
  writeSearchHeader(run, "all comments");
  run.commentTable = {};
  scanForward(run);
}

void findAllCommentsWith(Run& run, ChunkReader& reader) {
  writeSearchHeader(run, "all comments");
  run.commentTable = {};
  scanForwardWith(run, reader);
}

void scanForward(Run& run) {
  File& gif = *run.gifFile;
  ChunkReader reader(gif, gif.size(), ReadDirection::forward);
  scanForwardWith(run, reader);
}

void scanForwardWith(Run& run, ChunkReader& reader) {
  const std::int64_t fileSize = reader.fileSize();
  if (fileSize - 1 < kFirstSearchOffset) return;
  CommentTable& table = run.commentTable;
  ProgressLine progress(run);
  ValidationMemo known;
  std::int64_t start = kFirstSearchOffset;
  while (true) {
    std::int64_t end = start + (kChunkSize - 1);
    const bool lastChunk = end >= fileSize - 1;
    if (lastChunk) end = fileSize - 1;
    progress.show(start, end, fileSize);
    const std::span<const std::uint8_t> chunk = reader.bytes(start, end);
    // The bytes of a valid comment are not skipped: a pair inside its text is tried too.
    for (std::size_t i = nextPair(chunk, 0); i != kNoPair && table.commentsFound < kTableFull;
         i = nextPair(chunk, i + 2)) {
      appendIfValid(run, reader, start + static_cast<std::int64_t>(i), known);
    }
    if (!lastChunk && table.commentsFound < kTableFull && checkSeam(reader, chunk, end)) {
      appendIfValid(run, reader, end, known);
    }
    start = end + 1;
    if (lastChunk || table.commentsFound == kTableFull || run.console.keyWaiting()) break;
  }
  endSearch(run);
}

void reportNoComments(Run& run) {
  Console& con = run.console;
  returnToHeaderLine(con);
  con.write(run.settings.gifName);
  con.writeLine(" does not contain any comments.");
  con.clearToEndOfRow();
}

void reportCommentCount(Run& run) {
  Console& con = run.console;
  const int found = run.commentTable.commentsFound;
  const bool scanMode = run.settings.scanAll != 0;
  returnToHeaderLine(con);
  con.write(run.settings.gifName);
  if (scanMode) {
    const std::size_t baseLength =
        gifBaseName(run.settings.gifName, run.settings.gifNameForm).size();
    if (baseLength < 8) con.write(std::string(8 - baseLength, ' '));
  }
  con.write(" contains");
  if (found == 1) {
    con.write(scanMode ? " 1 comment only." : " one comment only.");
  } else if (found == 0) {
    con.write(" no comments.");
  } else if (found >= kTableFull) {
    con.write(" more than nine comments.");
  } else {
    const char digit[] = {' ', static_cast<char>('0' + found), '\0'};
    con.write(digit);
    con.write(" comments.");
  }
  if (!scanMode) {
    con.lineEnd();
    con.clearToEndOfRow();
  }
}

std::string gifBaseName(std::string_view gifName, NameForm form) {
  std::string_view part = lastComponent(gifName, form);
  part = part.substr(0, part.size() >= 4 ? part.size() - 4 : 0);
  return std::string(part.substr(0, 8));
}

}  // namespace gifscrib
