/*
 * Decides a change as offsets in the old file and then describes the new file from them. Each
 * planner starts from planFor and fills either cuts or inserts, or sets a refusal, which makes
 * changes() false. newTailOf turns the finished plan into an untouched prefix and a list of
 * pieces, and sizeAfter measures that same list, so size and pieces agree. The cuts must have gone
 * through joined first, since newTailOf takes them as sorted and disjoint.
 */
#include "machine/write_plan.h"

#include <algorithm>

namespace gifscrib {
namespace {

// Sorts the ranges and joins those that overlap or touch.
std::vector<ByteRange> joined(std::vector<ByteRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.offset < b.offset; });
  std::vector<ByteRange> out;
  for (const ByteRange& r : ranges) {
    // Empty ranges do turn up: the control of a plain-text extension that has none, or the space
    // behind a trailer that is the last byte.
    if (r.length <= 0) continue;
    if (!out.empty() && r.offset <= out.back().end()) {
      // The max keeps a range that lies inside the previous one from shortening it: {10, 20}
      // followed by {12, 3} stays {10, 20}. Touching ranges merge too, so {10, 5} and {15, 5}
      // become {10, 10}.
      out.back().length = std::max(out.back().end(), r.end()) - out.back().offset;
    } else {
      out.push_back(r);
    }
  }
  return out;
}

// Looking for a single enclosing cut is enough because joined has merged the neighbours.
bool within(const ByteRange& inner, const std::vector<ByteRange>& cuts) {
  return std::any_of(cuts.begin(), cuts.end(), [&](const ByteRange& c) {
    return inner.offset >= c.offset && inner.end() <= c.end();
  });
}

// XMP and ICC blocks go by their own bit or by the general application bit. Loop controls stay
// whatever the bits, since losing them would change how the animation repeats.
bool strips(unsigned kinds, BlockKind kind) {
  switch (kind) {
    case BlockKind::xmp: return (kinds & (kStripXmp | kStripApplication)) != 0;
    case BlockKind::icc: return (kinds & (kStripIcc | kStripApplication)) != 0;
    case BlockKind::application: return (kinds & kStripApplication) != 0;
    case BlockKind::plainText: return (kinds & kStripPlainText) != 0;
    case BlockKind::bareComment: return (kinds & kStripComments) != 0;
    case BlockKind::loopControl: return false;
  }
  return false;
}

WritePlan planFor(const GifLayout& layout) {
  WritePlan plan;
  plan.sizeBefore = layout.size;
  plan.trailerOffset = layout.hasTrailer() ? layout.endingOffset : layout.size;
  return plan;
}

}  // namespace

std::int64_t WritePlan::sizeAfter() const {
  if (!changes()) return sizeBefore;
  const NewTail tail = newTailOf(*this);
  return tail.from + tail.length();
}

std::int64_t NewTail::length() const {
  std::int64_t n = 0;
  for (const TailPiece& p : pieces) n += p.length;
  return n;
}

// All or nothing: one missing or unremovable comment refuses the whole request, unlike planStrip,
// which passes over what it may not take.
WritePlan planRemoval(const GifLayout& layout, const CommentSelection& selection) {
  WritePlan plan = planFor(layout);
  const int count = static_cast<int>(layout.comments.size());
  const ChosenComments chosen = chooseComments(selection, count);
  if (chosen.missing != 0) {
    plan.refusal = "there is no comment " + std::to_string(chosen.missing) + " (the file holds " +
                   std::to_string(count) + ")";
    return plan;
  }
  for (const int n : chosen.numbers) {
    const LaidComment& comment = layout.comments[static_cast<std::size_t>(n - 1)];
    if (!comment.removable) {
      plan.refusal = "comment " + std::to_string(n) + " lies in damaged image data";
      // Comments ahead of the refused one have already been added, so the cuts are emptied to
      // leave no half-made removal in the plan.
      plan.cuts.clear();
      return plan;
    }
    plan.cuts.push_back(comment.block);
  }
  plan.cuts = joined(std::move(plan.cuts));
  plan.removed = chosen.numbers;
  return plan;
}

WritePlan planStrip(const GifLayout& layout, unsigned kinds) {
  WritePlan plan = planFor(layout);
  std::vector<ByteRange> cuts;
  if ((kinds & kStripComments) != 0) {
    for (const LaidComment& c : layout.comments) {
      if (c.removable) cuts.push_back(c.block);
    }
  }
  for (const LaidBlock& b : layout.blocks) {
    if (!strips(kinds, b.kind)) continue;
    cuts.push_back(b.block);
    // The control's range may have length 0; joined drops it then. A control at 200 of length 8
    // and its text at 208 of length 20 become one cut from 200 to 228.
    if (b.kind == BlockKind::plainText) cuts.push_back(b.control);
  }
  if ((kinds & kStripTrailing) != 0 && layout.hasTrailer()) {
    // The trailer byte itself stays, so the cut starts one behind it.
    const std::int64_t behind = layout.endingOffset + 1;
    cuts.push_back({behind, layout.size - behind});
  }
  plan.cuts = joined(std::move(cuts));
  // The numbers come from the final cuts, not from the kinds asked for: stripping just the
  // trailing bytes also removes the comments behind the trailer, and they must be listed.
  for (std::size_t i = 0; i < layout.comments.size(); ++i) {
    if (within(layout.comments[i].block, plan.cuts))
      plan.removed.push_back(static_cast<int>(i) + 1);
  }
  return plan;
}

WritePlan planAddition(const GifLayout& layout, std::vector<const CommentSource*> sources) {
  WritePlan plan = planFor(layout);
  if (layout.ending == WalkEvent::strayByte || layout.ending == WalkEvent::cutShort) {
    plan.refusal = "its blocks cannot be followed to the trailer (a damaged file)";
    return plan;
  }
  // Without sources the plan stays empty, so a missing trailer is not added on its own.
  if (sources.empty()) return plan;
  plan.insertAt = layout.hasTrailer() ? layout.endingOffset : layout.size;
  plan.insertTrailer = !layout.hasTrailer();
  // Comments behind the trailer keep their place after the new ones. With three before it and one
  // behind, two new comments get 4 and 5, and the old 4 becomes 6.
  const auto before =
      std::count_if(layout.comments.begin(), layout.comments.end(),
                    [&](const LaidComment& c) { return c.block.offset < plan.insertAt; });
  for (std::size_t i = 0; i < sources.size(); ++i) {
    plan.added.push_back(static_cast<int>(before + static_cast<std::ptrdiff_t>(i)) + 1);
  }
  // Moved last, because the loop above still needs sources.size().
  plan.inserts = std::move(sources);
  return plan;
}

NewTail newTailOf(const WritePlan& plan) {
  NewTail tail;
  const std::int64_t size = plan.sizeBefore;
  if (!plan.cuts.empty()) {
    // Each piece is the gap from one cut to the next, the last running to the file's end. For size
    // 100 with cuts {10, 5} and {40, 10}, from is 10 and the pieces are 25 and 50 bytes, 85 in
    // all.
    tail.from = plan.cuts.front().offset;
    for (std::size_t i = 0; i < plan.cuts.size(); ++i) {
      const std::int64_t keepFrom = plan.cuts[i].end();
      const std::int64_t keepTo = i + 1 < plan.cuts.size() ? plan.cuts[i + 1].offset : size;
      if (keepTo > keepFrom) {
        tail.pieces.push_back(
            {TailPiece::Kind::old, {keepFrom, keepTo - keepFrom}, nullptr, keepTo - keepFrom});
      }
    }
    return tail;
  }
  // A plan without cuts or inserts gives from = size and no pieces, which is the old file
  // unchanged.
  tail.from = plan.insertAt < 0 ? size : plan.insertAt;
  for (const CommentSource* source : plan.inserts) {
    tail.pieces.push_back(
        {TailPiece::Kind::comment, {}, source, commentBlockLength(source->length())});
  }
  if (plan.insertTrailer) tail.pieces.push_back({TailPiece::Kind::trailer, {}, nullptr, 1});
  // This piece begins with the old trailer. When the file had none, insertAt equals size and
  // nothing is left to copy.
  if (size > tail.from) {
    tail.pieces.push_back(
        {TailPiece::Kind::old, {tail.from, size - tail.from}, nullptr, size - tail.from});
  }
  return tail;
}

}  // namespace gifscrib
