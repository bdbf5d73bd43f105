#include "ops/embed.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gif/format.h"
#include "ops/change_guard.h"
#include "ops/cleanup.h"
#include "ops/gif_blocks.h"
#include "platform/buffered_reader.h"
#include "run/run_end.h"
#include "screen/console_text.h"

namespace gifscrib {
namespace {

constexpr std::size_t kCommentPiece = 1 << 20;  // text read and comment written in pieces
constexpr std::uint8_t kFullSize = 255;

// The comment's bytes in file order from its first offset, written in large pieces.
class CommentWriter {
 public:
  CommentWriter(File& gif, std::int64_t start) : gif_(gif), pieceStart_(start) {
    piece_.reserve(kCommentPiece + 2 * kFullSize);
  }

  void put(std::uint8_t byte) { piece_.push_back(byte); }
  void put(std::span<const std::uint8_t> bytes) {
    piece_.insert(piece_.end(), bytes.begin(), bytes.end());
    if (piece_.size() >= kCommentPiece) flush();
  }
  void flush() {
    if (piece_.empty()) return;
    gif_.writeAt(pieceStart_, piece_);
    pieceStart_ += static_cast<std::int64_t>(piece_.size());
    piece_.clear();
  }

 private:
  File& gif_;
  std::int64_t pieceStart_;
  std::vector<std::uint8_t> piece_;
};

// The text file read from its start to its end in pieces, each 0x00 turned into a space.
// The end is where reading ends, not the size the file reports: a file that the system
// makes as it is read (as under /proc) reports none.
class TextReader {
 public:
  explicit TextReader(File& text) : in_(text, 0, kCommentPiece) {}

  // The next bytes, at most count of them and no more than the piece in hand holds; none
  // at the end of the file.
  std::span<const std::uint8_t> take(std::size_t count) {
    const std::span<const std::uint8_t> bytes = in_.takeSome(count);
    piece_.assign(bytes.begin(), bytes.end());
    // Text rarely holds 0x00, so finding them is cheaper than looking at every byte.
    std::uint8_t* const end = piece_.data() + piece_.size();
    for (std::uint8_t* p = piece_.data(); p < end;) {
      p = static_cast<std::uint8_t*>(std::memchr(p, 0x00, static_cast<std::size_t>(end - p)));
      if (p == nullptr) break;
      *p++ = 0x20;
    }
    return piece_;
  }

 private:
  ForwardReader in_;
  std::vector<std::uint8_t> piece_;
};

void putLineBreaks(std::vector<std::uint8_t>& out, int count) {
  for (int i = 0; i < count; ++i) {
    out.push_back(0x0D);
    out.push_back(0x0A);
  }
}

// Streams the full sub-blocks of the text file and returns the data of the final one
// (the rest of the text, after the start line breaks when there is no full sub-block).
// The text has as many full sub-blocks as its length holds 255 bytes; the first of them
// begins with the start line breaks, so the text read runs that many bytes ahead of the
// sub-blocks written, and each is written once the text is known to reach its end.
std::vector<std::uint8_t> writeFullSubBlocks(Run& run, TextReader& text, CommentWriter& out) {
  std::vector<std::uint8_t> lineBreaks;
  putLineBreaks(lineBreaks, run.settings.startLines);
  std::vector<std::uint8_t> held;  // text read and not yet written, from index `from` on
  std::size_t from = 0;
  std::int64_t read = 0;  // bytes of text read
  bool ended = false;
  for (std::int64_t j = 1;; ++j) {
    while (!ended && read < j * kFullSize) {
      const std::span<const std::uint8_t> part = text.take(kCommentPiece);
      if (part.empty()) {
        ended = true;
        break;
      }
      if (from > 0 && held.size() - from < from) {
        held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(from));
        from = 0;
      }
      held.insert(held.end(), part.begin(), part.end());
      read += static_cast<std::int64_t>(part.size());
    }
    if (read < j * kFullSize) break;
    out.put(kFullSize);
    std::size_t textBytes = kFullSize;
    if (j == 1) {
      out.put(lineBreaks);
      textBytes -= lineBreaks.size();
    }
    out.put(std::span<const std::uint8_t>(held).subspan(from, textBytes));
    from += textBytes;
    if (j % 4096 == 0) stopIfSignalled(run);
  }
  std::vector<std::uint8_t> rest;
  if (read < kFullSize) rest = lineBreaks;
  rest.insert(rest.end(), held.begin() + static_cast<std::ptrdiff_t>(from), held.end());
  return rest;
}

void announce(Run& run) {
  const RunSettings& s = run.settings;
  if (!s.textFileName.empty()) {
    writeTextLine(run.console, "Embedding " + s.textFileName + " in " + s.gifName + " ...");
  } else {
    writeTextLine(run.console, "Embedding  \" text \"  in " + s.gifName + " ...");
  }
}

File& openTextFile(Run& run) {
  if (!run.textFile || !run.textFile->isOpen()) {
    run.textFile = File::openReadOnly(run.settings.textFileName, run.settings.textFileNameForm);
    if (!run.textFile)
      runtimeError(kFileNotFound, "open " + run.settings.textFileName, "cannot open");
  }
  return *run.textFile;
}

}  // namespace

Placement placementFor(const RunSettings& settings) {
  if (settings.afterTerminator) return Placement::afterTrailer;
  if (settings.beforeTerminator) return Placement::beforeTrailer;
  return Placement::overTrailer;
}

std::int64_t embeddingStart(std::int64_t cleanedSize, Placement placement) {
  const std::int64_t start =
      placement == Placement::beforeTrailer ? cleanedSize - 2 : cleanedSize - 1;
  return std::max(start, kSignatureSize);
}

std::size_t trimmedLength(std::span<const std::uint8_t> data) {
  std::size_t n = data.size();
  while (n > 0 && (data[n - 1] == 0x0A || data[n - 1] == 0x0D || data[n - 1] == kEndOfFileByte))
    --n;
  return n;
}

std::vector<std::uint8_t> finalSubBlocks(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  while (data.size() > kFullSize) {
    out.push_back(kFullSize);
    out.insert(out.end(), data.begin(), data.begin() + kFullSize);
    data = data.subspan(kFullSize);
  }
  out.push_back(static_cast<std::uint8_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

void embedComment(Run& run) {
  const RunSettings& s = run.settings;
  File& gif = *run.gifFile;
  // /t- takes the byte before the trailer. Where that byte ends the last block, or where
  // the blocks cannot be followed up to it, overwriting it could damage an image; only a
  // spare 0x00 between the last block and the trailer may be taken.
  if (placementFor(s) == Placement::beforeTrailer &&
      !byteBeforeTrailerIsSpare(gif, trailingFillerStart(gif))) {
    reportProblem(run,
                  "PROBLEM: With  /t-  the comment would overwrite the end of the last GIF block.");
  }
  run.console.lineEnd();

  ChangeGuard guard(gif);
  // The cleanup cuts the file before anything else changes, as part of this change.
  cleanTrailingBytesWithin(run, guard);
  const std::int64_t cleanedSize = gif.size();

  announce(run);
  // Only the trailer (and with /t- the spare byte before it) is written over: a file
  // that does not end in one gets the comment and a trailer behind its last byte.
  std::int64_t start = embeddingStart(cleanedSize, placementFor(s));
  const bool endsInTrailer =
      cleanedSize > kSignatureSize && gif.readByteAt(cleanedSize - 1) == kTrailer;
  if (!endsInTrailer) start = std::max(start, cleanedSize);
  // The bytes written over, and the size the comment is appended to, are in the journal
  // before anything is written.
  guard.keep(kVersionOffset, 1, ChangeGuard::moreKeeps);
  if (start < cleanedSize) {
    guard.keep(start, static_cast<std::size_t>(cleanedSize - start), ChangeGuard::moreKeeps);
  }
  guard.keepSize();
  CommentWriter out(gif, start);
  if (placementFor(s) == Placement::afterTrailer && endsInTrailer) out.put(0x00);
  out.put(kExtensionIntroducer);
  out.put(kCommentLabel);

  std::vector<std::uint8_t> data;
  const bool fromFile = !s.textFileName.empty();
  if (fromFile) {
    TextReader text(openTextFile(run));
    data = writeFullSubBlocks(run, text, out);
  } else {
    putLineBreaks(data, s.startLines);
    data.insert(data.end(), s.quotedText.begin(), s.quotedText.end());
  }
  if (s.trimEnd || s.endLines > 0) data.resize(trimmedLength(data));
  putLineBreaks(data, s.endLines);
  out.put(finalSubBlocks(data));
  const std::uint8_t end[] = {kBlockTerminator, kTrailer};
  out.put(end);
  out.flush();
  if (fromFile) run.textFile->close();
  gif.writeByteAt(kVersionOffset, '9');
  guard.complete();
  run.console.writeLine("Completed.");
  guard.commit();
}

}  // namespace gifscrib
