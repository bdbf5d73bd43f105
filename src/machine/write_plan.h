// The change a machine write makes to one GIF file, decided from its layout before a byte
// is written: the blocks to cut out, or the comments to put in before the trailer, and
// what the file then is (its size, the numbers of the comments removed and added). Plain
// decisions; the file is changed by applyPlan (write_apply.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/write_layout.h"
#include "machine/write_request.h"
#include "machine/write_sources.h"

namespace gifscrib {

struct WritePlan {
  std::int64_t sizeBefore = 0;
  // Either cuts or inserts, never both: sorted, disjoint ranges of the old file...
  std::vector<ByteRange> cuts;
  // ...or new comments at insertAt, in this order (the sources belong to the caller).
  std::int64_t insertAt = -1;
  std::vector<const CommentSource*> inserts;
  bool insertTrailer = false;  // the file had no trailer: one goes behind the new comments
  // Where the file's trailer stands (its size when it has none): a change that moves only
  // the trailer and what follows it is made in place.
  std::int64_t trailerOffset = 0;
  std::vector<int> removed;  // numbers of the old file's comments that go
  std::vector<int> added;    // numbers the new comments have in the new file
  // Why nothing may be changed (empty when the plan may be carried out): a comment
  // named that the file lacks, one that may lie in image data, a damaged file to add to.
  std::string refusal;

  bool changes() const { return refusal.empty() && (!cuts.empty() || !inserts.empty()); }
  std::int64_t sizeAfter() const;
};

// Takes out the comments chosen, whole: every one must exist and be removable.
WritePlan planRemoval(const GifLayout& layout, const CommentSelection& selection);

// Takes out every block of the kinds given: removable comments (and comment extensions
// without data), application extensions by their identifier, plain-text extensions with
// the graphic control that governs each, everything behind the trailer.
WritePlan planStrip(const GifLayout& layout, unsigned kinds);

// Puts the comments in before the trailer, in order (at the end of the file, followed by
// a trailer, when the file has none). A file whose blocks cannot be followed to their end
// gets none.
WritePlan planAddition(const GifLayout& layout, std::vector<const CommentSource*> sources);

// The new file as the old one's first `from` bytes followed by pieces in order: ranges
// of the old file, new comments, a trailer.
struct TailPiece {
  enum class Kind { old, comment, trailer };
  Kind kind;
  ByteRange old;                          // kind old
  const CommentSource* source = nullptr;  // kind comment
  std::int64_t length = 0;                // in the new file
};
struct NewTail {
  std::int64_t from = 0;
  std::vector<TailPiece> pieces;
  std::int64_t length() const;
};
NewTail newTailOf(const WritePlan& plan);

}  // namespace gifscrib
