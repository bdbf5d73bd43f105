#include "ops/removal.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/run_end.h"
#include "gif/format.h"
#include "gif/sub_blocks.h"
#include "ops/change_guard.h"
#include "run/first_line.h"
#include "run/run_end.h"
#include "screen/console_text.h"
#include "screen/unicode_text.h"

namespace gifscrib {
namespace {

constexpr std::size_t kPreviewChars = 255;
constexpr int kPreviewLines = 10;
constexpr std::size_t kErasePiece = 4 << 20;  // each piece's old bytes synced to the journal
constexpr std::size_t kPreviewBuffer = 4096;

constexpr std::uint8_t kBel = 0x07;
constexpr std::uint8_t kBs = 0x08;
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;

// A comment found inside a block cut short may be bytes of that block (image data) that
// merely look like one: blanking it could damage the image. Only where nothing but the
// trailer and filler follows it (the cut then removes nothing of the block) is it removed.
void refuseInCutBlock(Run& run) {
  reportProblem(run, "PROBLEM: The comment lies in damaged image data and is left as it is.");
}

}  // namespace

void removeComments(Run& run) {
  if (run.settings.removeLast || run.settings.removeNoPrompt) removeLastComment(run);
  if (run.settings.removeNumber > 0) removeNumberedComment(run);
}

void removeLastComment(Run& run) {
  const RunSettings& s = run.settings;
  const CommentSpot spot = run.lastComment;
  if (spot.startOffset == 0) return;
  placeFirstLine(run, Pass::lastComment, Operation::remove);
  const bool ask = !s.removeNoPrompt;
  if (spot.inCutBlock && !spot.beforeTrailer) refuseInCutBlock(run);
  if (spot.beforeTrailer) {
    if (ask && !confirmRemoval(run, spot, RemovalWay::truncate)) return;
    truncateAtComment(run, s.gifName + " truncated from start of Last Comment.");
  } else if (spot.blank) {
    run.console.writeLine(
        "NOTE: The Last Comment is already blank and unsafe to remove by truncation.");
  } else {
    if (ask && !confirmRemoval(run, spot, RemovalWay::erase)) return;
    ChangeGuard change(*run.gifFile);
    eraseComment(run, spot, change);
    change.complete();
    run.console.writeLine("Last comment erased (unsafe to remove by truncation).");
    change.commit();
  }
}

void removeNumberedComment(Run& run) {
  RunSettings& s = run.settings;
  const int n = s.removeNumber;
  placeFirstLine(run, Pass::allComments, Operation::remove);
  if (n == run.commentTable.commentsFound) {
    run.console.writeLine("ATTENTION: The comment specified is the LAST COMMENT ...");
    s.removeLast = 1;
    return;
  }
  const CommentSpot spot = run.commentTable.spots[static_cast<std::size_t>(n)];
  const std::string number = std::to_string(n);
  // A later comment follows it, so more than the trailer and filler.
  if (spot.inCutBlock) refuseInCutBlock(run);
  if (spot.blank) {
    run.console.writeLine("NOTE: Comment #" + number +
                          " is already blank and unsafe to remove by truncation.");
    return;
  }
  if (!confirmRemoval(run, spot, RemovalWay::erase)) return;
  ChangeGuard change(*run.gifFile);
  eraseComment(run, spot, change);
  change.complete();
  run.console.writeLine("Comment #" + number + " erased (unsafe to remove by truncation).");
  change.commit();
}

bool confirmRemoval(Run& run, const CommentSpot& target, RemovalWay way) {
  Console& con = run.console;
  con.writeLine(way == RemovalWay::truncate
                    ? "ATTENTION! About to TRUNCATE specified GIF file from comment beginning:"
                    : "ATTENTION! About to ERASE comment beginning:");
  con.lineEnd();
  const PreviewText text = con.showsUnicode() && isUnicodeComment(*run.gifFile, target.startOffset)
                               ? PreviewText::utf8
                               : PreviewText::cp437;
  // A character of UTF-8 text is up to four bytes; one more tells whether more follow.
  const std::size_t limit = text == PreviewText::utf8 ? 4 * kPreviewChars + 4 : kPreviewChars + 1;
  const std::vector<std::uint8_t> data = commentDataStart(*run.gifFile, target, limit);
  showCommentPreview(con, data, text, data.size() < limit);
  con.lineEnd();
  con.writeLine("Press  y  to continue or any other key to abort.");
  con.present();
  const int key = con.readKey();
  if (key == 'y' || key == 'Y') return true;
  con.writeLine("Abort chosen.");
  run.removalAborted = true;
  return false;
}

std::vector<std::uint8_t> commentDataStart(File& gif, const CommentSpot& target,
                                           std::size_t limit) {
  std::vector<std::uint8_t> data;
  // The preview needs only the first sub-blocks.
  SubBlockCursor blocks(gif, target.startOffset + 2, kPreviewBuffer);
  while (data.size() < limit) {
    const std::optional<SubBlock> block = blocks.next();
    if (!block || block->size == 0) break;
    const std::size_t want = std::min(block->data.size(), limit - data.size());
    data.insert(data.end(), block->data.begin(), block->data.begin() + static_cast<long>(want));
  }
  return data;
}

bool isUnicodeComment(File& gif, std::int64_t startOffset) {
  return checkCommentData(gif, startOffset, Utf8TextCheck{}).isUnicodeText();
}

namespace {

// Writes the UTF-8 character that begins data[at] (two bytes or more) when its columns
// fit in columnsLeft; how many bytes it took (0: cut short by the end of data, or it does
// not fit) and how many columns it counts.
std::pair<std::size_t, int> previewCharacter(Console& con, std::span<const std::uint8_t> data,
                                             std::size_t at, std::size_t columnsLeft,
                                             bool& lastWasCharacter) {
  const Utf8Char c = decodeUtf8(data.subspan(at));
  if (c.length == 0) return {0, 0};
  const std::string_view bytes(reinterpret_cast<const char*>(data.data() + at), c.length);
  const CharKind kind = charKind(c.code);
  const bool joins = kind == CharKind::combining && lastWasCharacter;
  const int columns = joins ? 0 : kind == CharKind::wide ? 2 : 1;
  if (static_cast<std::size_t>(columns) > columnsLeft) return {0, 0};
  writeCharacter(con, kind, bytes, joins);
  lastWasCharacter = true;
  return {c.length, columns};
}

}  // namespace

void showCommentPreview(Console& con, std::span<const std::uint8_t> data, PreviewText text,
                        bool whole) {
  std::size_t shown = 0;
  std::size_t counted = 0;  // characters, or for UTF-8 text the columns they take
  int lines = 0;
  bool lineHasText = false;       // a character (a TAB too, a BEL not) stands on the line
  int lineCells = 0;              // cells the line has taken; a full row means it wrapped
  bool lastWasCharacter = false;  // a combining mark goes with it
  bool cutShort = false;
  while (shown < data.size() && counted < kPreviewChars && lines < kPreviewLines) {
    if (text == PreviewText::utf8 && data[shown] >= 0x80) {
      const auto [length, columns] =
          previewCharacter(con, data, shown, kPreviewChars - counted, lastWasCharacter);
      if (length == 0) {
        cutShort = true;
        break;
      }
      shown += length;
      counted += static_cast<std::size_t>(columns);
      lineHasText = true;
      lineCells += columns;
      continue;
    }
    const std::uint8_t byte = data[shown++];
    ++counted;
    lastWasCharacter = byte != kTab && byte != kCr && byte != kLf && byte != kBs && byte != kBel;
    const bool nextIs = shown < data.size();
    const std::uint8_t next = nextIs ? data[shown] : 0;
    switch (byte) {
      case kBel: con.writeChar(kBel); break;
      case kTab:
        con.write("        ");
        lineHasText = true;
        lineCells += 8;
        break;
      case kBs: break;
      case kCr:
        con.writeChar(kCr);
        // A CR that ends a line of text on its own row gets the LF it lacks; so does
        // each CR of a run, which then gives one line break apiece.
        if (lineHasText && lineCells < con.columns() && !(nextIs && next == kLf)) {
          con.writeChar(kLf);
          ++lines;
          lineCells = 0;
          lineHasText = nextIs && next == kCr;
        }
        break;
      case kLf:
        con.write("\n\r");
        ++lines;
        lineCells = 0;
        lineHasText = false;
        break;
      default:
        con.writeChar(byte);
        lineHasText = true;
        ++lineCells;
        break;
    }
  }
  const std::uint8_t last = shown > 0 ? data[shown - 1] : 0;
  if (shown == data.size() && whole && !cutShort) {
    if (last != kCr && last != kLf) con.lineEnd();
  } else if (last == kCr) {
    if (shown < data.size() && data[shown] == kLf) con.lineEnd();
  } else if (last != kLf) {
    // A line cut off by a limit is not shown in part.
    con.setCursor(1, con.cursorRow());
    con.clearToEndOfRow();
  }
}

void truncateAtComment(Run& run, const std::string& doneLine) {
  File& gif = *run.gifFile;
  const std::int64_t start = run.lastComment.startOffset;
  ChangeGuard guard(gif);
  // Everything the cut takes goes into the journal first, the comment and what follows.
  guard.keep(start, 1, ChangeGuard::moreKeeps);
  guard.keepRange(start + 1, gif.size() - (start + 1));
  gif.writeByteAt(start, kTrailer);
  gif.truncate(start + 1);
  guard.complete();
  writeTextLine(run.console, doneLine);
  guard.commit();
}

void eraseComment(Run& run, const CommentSpot& target, ChangeGuard& guard) {
  File& gif = *run.gifFile;
  // The size bytes stay, every data byte becomes a space; written a piece at a time, the
  // old bytes of each piece kept by the guard first.
  SubBlockCursor blocks(gif, target.startOffset + 2, kErasePiece);
  std::int64_t at = target.startOffset + 2;
  std::vector<std::uint8_t> original;
  std::vector<std::uint8_t> blanked;
  original.reserve(kErasePiece + kMaxSubBlockSize + 1);
  blanked.reserve(kErasePiece + kMaxSubBlockSize + 1);
  for (bool ended = false; !ended;) {
    const std::optional<SubBlock> block = blocks.next();
    if (!block || block->data.size() < block->size) {
      subBlocksPastEnd(gif, "read past the end of the file");
    }
    original.push_back(block->size);
    original.insert(original.end(), block->data.begin(), block->data.end());
    blanked.push_back(block->size);
    blanked.insert(blanked.end(), block->size, std::uint8_t{' '});
    ended = block->size == 0;
    if (ended || original.size() >= kErasePiece) {
      guard.keepCopy(at, original);
      gif.writeAt(at, blanked);
      at += static_cast<std::int64_t>(original.size());
      original.clear();
      blanked.clear();
      stopIfSignalled(run);
    }
  }
}

}  // namespace gifscrib
