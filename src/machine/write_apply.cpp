#include "machine/write_apply.h"

#include <algorithm>
#include <vector>

#include "base/run_end.h"
#include "machine/rewrite.h"
#include "ops/change_guard.h"
#include "platform/file_replace.h"

namespace gifscrib {
namespace {

constexpr std::int64_t kMovePiece = std::int64_t{1} << 20;

struct Placed {
  const TailPiece* piece;
  std::int64_t at;  // where it goes in the new file
};

// Writes the bytes [lo, hi) of the new file that the piece p holds, keeping the old bytes
// first where they lie below keepBelow. An old range moving toward the end is copied from
// its end backward, one moving toward the start from its start forward, so that no byte
// is overwritten before it is read.
class InPlaceWriter {
 public:
  InPlaceWriter(File& gif, ChangeGuard& guard, std::int64_t oldSize)
      : gif_(gif), guard_(guard), oldSize_(oldSize) {}

  void write(const Placed& p, std::int64_t lo, std::int64_t hi) {
    lo = std::max(lo, p.at);
    hi = std::min(hi, p.at + p.piece->length);
    if (lo >= hi) return;
    switch (p.piece->kind) {
      case TailPiece::Kind::old: moveOld(p, lo, hi); break;
      case TailPiece::Kind::trailer: put(lo, std::vector<std::uint8_t>{0x3B}); break;
      case TailPiece::Kind::comment: {
        std::int64_t at = p.at;
        writeCommentBlock(*p.piece->source, [&](std::span<const std::uint8_t> bytes) {
          const std::int64_t end = at + static_cast<std::int64_t>(bytes.size());
          const std::int64_t from = std::max(at, lo);
          const std::int64_t to = std::min(end, hi);
          if (from < to) {
            put(from, bytes.subspan(static_cast<std::size_t>(from - at),
                                    static_cast<std::size_t>(to - from)));
          }
          at = end;
          return at < hi;
        });
        break;
      }
    }
  }

 private:
  void put(std::int64_t at, std::span<const std::uint8_t> bytes) {
    if (at < oldSize_) {
      const auto kept = static_cast<std::size_t>(
          std::min<std::int64_t>(oldSize_ - at, static_cast<std::int64_t>(bytes.size())));
      guard_.keep(at, kept);
    }
    gif_.writeAt(at, bytes);
  }

  void moveOld(const Placed& p, std::int64_t lo, std::int64_t hi) {
    const std::int64_t shift = p.at - p.piece->old.offset;  // new position minus old
    if (shift == 0) return;
    std::vector<std::uint8_t> buffer;
    const auto copy = [&](std::int64_t from, std::int64_t to) {
      buffer.resize(static_cast<std::size_t>(to - from));
      const std::size_t got = gif_.readAt(from - shift, buffer);
      if (got != buffer.size()) {
        runtimeError(kDiskReadError, "read " + gif_.hostPath(), "the file became shorter");
      }
      put(from, buffer);
      stopIfSignalledDuring(gif_);
    };
    if (shift > 0) {
      for (std::int64_t to = hi; to > lo; to -= kMovePiece) copy(std::max(lo, to - kMovePiece), to);
    } else {
      for (std::int64_t from = lo; from < hi; from += kMovePiece)
        copy(from, std::min(hi, from + kMovePiece));
    }
  }

  File& gif_;
  ChangeGuard& guard_;
  std::int64_t oldSize_;
};

}  // namespace

ChangeWay chooseWay(const WritePlan& plan, int linkCount) {
  if (linkCount > 1) return ChangeWay::inPlace;
  const NewTail tail = newTailOf(plan);
  std::int64_t at = tail.from;
  std::int64_t moved = 0;
  for (const TailPiece& p : tail.pieces) {
    if (p.kind == TailPiece::Kind::old && p.old.offset != at) {
      if (p.old.offset < plan.trailerOffset) return ChangeWay::replaced;
      moved += p.length;
    }
    at += p.length;
  }
  const std::int64_t overwritten = std::min(plan.sizeBefore, at) - tail.from;
  return moved <= kInPlaceLimit && overwritten <= kInPlaceLimit ? ChangeWay::inPlace
                                                                : ChangeWay::replaced;
}

void changeInPlace(File& gif, const NewTail& tail) {
  ChangeGuard guard(gif);
  const std::int64_t oldSize = gif.size();
  std::vector<Placed> placed;
  std::int64_t at = tail.from;
  for (const TailPiece& p : tail.pieces) {
    placed.push_back({&p, at});
    at += p.length;
  }
  const std::int64_t newSize = at;
  InPlaceWriter writer(gif, guard, oldSize);
  // Behind the old end first: nothing there is read again.
  if (newSize > oldSize) {
    guard.keepSize();
    for (const Placed& p : placed) writer.write(p, oldSize, newSize);
    gif.sync();
  }
  // Over old content: ranges moving toward the end from the last one back, then ranges
  // moving toward the start from the first one on, then the new bytes, whose places the
  // old ranges have left.
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    if (it->piece->kind == TailPiece::Kind::old && it->at > it->piece->old.offset) {
      writer.write(*it, tail.from, oldSize);
    }
  }
  for (const Placed& p : placed) {
    if (p.piece->kind == TailPiece::Kind::old && p.at < p.piece->old.offset) {
      writer.write(p, tail.from, oldSize);
    }
  }
  for (const Placed& p : placed) {
    if (p.piece->kind != TailPiece::Kind::old) writer.write(p, tail.from, oldSize);
  }
  // The cut comes last, its bytes in the journal first.
  if (newSize < oldSize) {
    guard.keepRange(newSize, oldSize - newSize);
    gif.truncate(newSize);
  }
  guard.complete();
  guard.commit();
}

Applied applyPlan(File& gif, const std::string& hostPath, const WritePlan& plan,
                  std::set<std::string>* laterSyncs, bool held) {
  const NewTail tail = newTailOf(plan);
  Applied applied;
  applied.way = canReplaceOpenFile() ? chooseWay(plan, linkCountOf(gif)) : ChangeWay::inPlace;
  if (applied.way == ChangeWay::inPlace) {
    changeInPlace(gif, tail);
  } else if (held) {
    applied.pending = writeReplacement(gif, hostPath, tail);
  } else {
    applied.replacement = replaceFile(gif, hostPath, tail, laterSyncs);
  }
  return applied;
}

}  // namespace gifscrib
