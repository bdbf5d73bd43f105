#include "locate/comment_finder.h"

#include <optional>

#include "gif/format.h"
#include "locate/pair_scan.h"
#include "locate/search_screen.h"

namespace gifscrib {

CommentFinder::CommentFinder(ChunkReader& reader, CommentsWanted wanted)
    : reader_(reader), wanted_(wanted), walk_(reader.fileSize()) {}

void CommentFinder::addComment(std::int64_t start, const ValidComment& comment) {
  CommentSpot spot;
  spot.startOffset = start;
  spot.endOffset = comment.endOffset;
  spot.blank = comment.blank;
  spot.inCutBlock = cutShort_ ? 1 : 0;
  found_.push_back(spot);
}

std::span<const CommentSpot> CommentFinder::findInChunk(std::int64_t first, std::int64_t last,
                                                        std::size_t most) {
  found_.clear();
  // The bytes are looked at in pieces of at most a chunk from `from` up to last: normally
  // the chunk itself, but a block cut short by the end of the file sends the pair rule
  // back to where that block starts, which may lie in chunks already passed.
  std::int64_t from = first;
  while (from <= last && found_.size() < most && mode_ != Mode::done) {
    const std::int64_t to = std::min(last, from + kChunkSize - 1);
    const std::optional<std::int64_t> back = findInPiece(from, to, most);
    from = back ? *back : to + 1;
  }
  return found_;
}

std::optional<std::int64_t> CommentFinder::findInPiece(std::int64_t first, std::int64_t last,
                                                       std::size_t most) {
  const std::span<const std::uint8_t> piece = reader_.bytes(first, last);
  while (found_.size() < most && mode_ != Mode::done) {
    if (mode_ == Mode::blocks) {
      const WalkEvent event = walk_.next(piece, first);
      if (event == WalkEvent::needBytes) break;
      switch (event) {
        case WalkEvent::comment:
          if (const std::optional<ValidComment> c = readComment(reader_, walk_.offset(), &known_)) {
            addComment(walk_.offset(), *c);
          }
          break;
        case WalkEvent::trailer:
          mode_ = Mode::pairs;
          pairsFrom_ = walk_.offset() + 1;
          break;
        case WalkEvent::strayByte:
          mode_ = Mode::pairs;
          pairsFrom_ = walk_.offset();
          break;
        case WalkEvent::cutShort:
          // Everything from the block's start to the end of the file is that block's, so
          // no block can follow a comment found there.
          mode_ = Mode::pairs;
          cutShort_ = true;
          pairsFrom_ = walk_.offset();
          if (pairsFrom_ < first) return pairsFrom_;
          break;
        default: mode_ = Mode::done; break;
      }
      continue;
    }
    const std::optional<std::int64_t> back = sweepPiece(piece, first, last, most);
    if (back) return back;
    if (mode_ == Mode::pairs) break;  // the sweep wants the next piece
  }
  return std::nullopt;
}

std::optional<std::int64_t> CommentFinder::sweepPiece(std::span<const std::uint8_t> piece,
                                                      std::int64_t first, std::int64_t last,
                                                      std::size_t most) {
  // Where the blocks cannot be followed: every pair whose sub-blocks end as a comment's
  // do. Behind a block cut short that holds to the end of the file; elsewhere the blocks
  // go on behind the first such comment.
  if (!sweep_) {
    const ChainSweep::Goal goal = !cutShort_ ? ChainSweep::Goal::firstValid
                                  : wanted_ == CommentsWanted::lastOnly
                                      ? ChainSweep::Goal::lastValid
                                      : ChainSweep::Goal::inOrder;
    sweep_.emplace(reader_.fileSize(), pairsFrom_, goal, most - found_.size());
  }
  if (sweep_->wanted() <= last) sweep_->feed(piece, first);
  if (cutShort_) {
    for (const SweptComment& c : sweep_->takeReady()) addComment(c.start, c.comment);
    if (sweep_->finished()) {
      if (sweep_->answer()) addComment(sweep_->answer()->start, sweep_->answer()->comment);
      sweep_.reset();
      mode_ = Mode::done;
    }
    return std::nullopt;
  }
  if (!sweep_->finished()) return std::nullopt;
  const std::optional<SweptComment> found = sweep_->answer();
  sweep_.reset();
  if (!found) {
    mode_ = Mode::done;  // no comment up to the end of the file
    return std::nullopt;
  }
  addComment(found->start, found->comment);
  // A comment is a block: behind it the blocks may go on.
  const std::int64_t behind = found->comment.endOffset + 1;
  walk_.resumeAt(behind);
  mode_ = Mode::blocks;
  if (behind < first) return behind;
  return std::nullopt;
}

void searchComments(Run& run, ChunkReader& reader, std::size_t most,
                    const std::function<void(const CommentSpot&)>& found, CommentsWanted wanted) {
  ScreenSteps steps(run);
  if (searchComments(reader, most, found, steps, wanted)) endSearch(run);
}

bool searchComments(ChunkReader& reader, std::size_t most,
                    const std::function<void(const CommentSpot&)>& found, ChunkSteps& steps,
                    CommentsWanted wanted) {
  constexpr std::int64_t kFirstSearchOffset = kSignatureSize;
  const std::int64_t fileSize = reader.fileSize();
  if (fileSize - 1 < kFirstSearchOffset) return false;
  CommentFinder finder(reader, wanted);
  for (std::int64_t first = kFirstSearchOffset;; first += kChunkSize) {
    const std::int64_t last = std::min(first + kChunkSize - 1, fileSize - 1);
    steps.begin(first, last, fileSize);
    const std::span<const CommentSpot> spots = finder.findInChunk(first, last, most);
    for (const CommentSpot& spot : spots) found(spot);
    most -= spots.size();
    if (most == 0 || last == fileSize - 1 || !steps.goOn()) break;
  }
  return true;
}

}  // namespace gifscrib
