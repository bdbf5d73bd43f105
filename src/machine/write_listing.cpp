/*
 * Works out a write's starting layout and its resulting listing by arithmetic on recorded offsets.
 * layoutOfListing takes the file's ending from the listing's warnings and converts its comments
 * into ranges, from which a plan is made; listingAfter then carries that plan over to the listing.
 * The plan names comments by their position, so listingAfter must get the same listing that the
 * layout came from.
 */
#include "machine/write_listing.h"

#include <algorithm>

#include "gif/format.h"
#include "locate/validate.h"
#include "platform/buffered_reader.h"

namespace gifscrib {
namespace {

constexpr std::size_t kPiece = 64 * 1024;
constexpr std::int64_t kKeptData = std::int64_t{16} << 20;  // new comments' data in a record

// Whether from offset on the file holds nothing but 0x00 bytes, at most one trailer and
// 0x00/0x1A filler behind it.
bool onlyTrailerAndFillerFollow(File& gif, std::int64_t from, std::int64_t size) {
  ForwardReader in(gif, from, kPiece, size, "the file became shorter");
  bool trailerSeen = false;
  for (auto piece = in.takeSome(kPiece); !piece.empty(); piece = in.takeSome(kPiece)) {
    for (const std::uint8_t b : piece) {
      // 0x00 passes on either side of the trailer, 0x1A just behind it, and a second trailer
      // fails: 00 3B 00 1A gives true, while 1A 3B and 3B 3B give false.
      if (b == kBlockTerminator || (trailerSeen && b == kEndOfFileByte)) continue;
      if (b == kTrailer && !trailerSeen) {
        trailerSeen = true;
        continue;
      }
      return false;
    }
  }
  return true;
}

bool hasWarning(const FileListing& l, std::string_view code) {
  return std::any_of(l.warnings.begin(), l.warnings.end(),
                     [&](const ListingWarning& w) { return w.code == code; });
}

std::string dataOf(const CommentSource& source) {
  std::string data;
  const std::unique_ptr<DataPieces> pieces = source.open();
  for (auto piece = pieces->next(); !piece.empty(); piece = pieces->next()) {
    data.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  }
  return data;
}

}  // namespace

GifLayout layoutOfListing(File& gif, const FileListing& listing) {
  GifLayout layout;
  layout.size = listing.size;
  // The order decides when several warnings are present: cut-short wins over stray-byte, and that
  // over no-trailer. A listing with none of the three counts as ending at its trailer.
  if (hasWarning(listing, "cut-short")) {
    layout.ending = WalkEvent::cutShort;
  } else if (hasWarning(listing, "stray-byte")) {
    layout.ending = WalkEvent::strayByte;
  } else if (hasWarning(listing, "no-trailer")) {
    layout.ending = WalkEvent::end;
  } else {
    layout.ending = WalkEvent::trailer;
  }
  layout.endingOffset = layout.ending == WalkEvent::end ? listing.size : listing.blocksEnd;
  for (const ListedComment& c : listing.comments) {
    LaidComment laid;
    // endOffset is the terminator's own offset, hence the + 1: a comment from 100 to 109 becomes a
    // range of length 10 whose end() is 110.
    laid.block = {c.offset, c.endOffset + 1 - c.offset};
    laid.dataLength = c.length;
    laid.place = c.where == CommentWhere::afterTrailer   ? CommentPlace::behindTrailer
                 : c.where == CommentWhere::unstructured ? CommentPlace::damaged
                                                         : CommentPlace::atBoundary;
    // The || spares the read for comments that are not in damaged data.
    laid.removable = laid.place != CommentPlace::damaged ||
                     onlyTrailerAndFillerFollow(gif, laid.block.end(), listing.size);
    layout.comments.push_back(laid);
  }
  return layout;
}

FileListing listingAfter(const FileListing& before, const WritePlan& plan) {
  FileListing after = before;
  if (!plan.changes()) return after;
  after.size = plan.sizeAfter();
  // Where an old offset lands in the new file.
  const auto moved = [&](std::int64_t offset) {
    // Cuts and insertAt are both offsets in the old file, so the shifts can simply be summed. With
    // a cut of 20 bytes at 100, offset 120 lands on 100 and offset 99 stays.
    std::int64_t shift = 0;
    for (const ByteRange& cut : plan.cuts) {
      if (cut.end() <= offset) shift -= cut.length;
    }
    // The comparison includes insertAt itself because the old trailer stands there and ends up
    // behind the new comments.
    if (plan.insertAt >= 0 && offset >= plan.insertAt) {
      for (const CommentSource* s : plan.inserts) shift += commentBlockLength(s->length());
      if (plan.insertTrailer) shift += 1;
    }
    return offset + shift;
  };
  after.comments.clear();
  for (std::size_t i = 0; i < before.comments.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    // plan.removed holds old numbers counted from 1, so the test uses the index in before, not the
    // place in after.
    if (std::find(plan.removed.begin(), plan.removed.end(), n) != plan.removed.end()) continue;
    ListedComment c = before.comments[i];
    c.offset = moved(c.offset);
    c.endOffset = moved(c.endOffset);
    after.comments.push_back(std::move(c));
  }
  if (!plan.inserts.empty()) {
    std::int64_t at = plan.insertAt;
    // added.front() is the number the first new comment will have, so one less is its index. The
    // new entries are gathered in a separate vector because growing after.comments would
    // invalidate this iterator.
    const auto place = after.comments.begin() + (plan.added.front() - 1);
    std::vector<ListedComment> added;
    for (const CommentSource* s : plan.inserts) {
      ListedComment c;
      c.offset = at;
      c.endOffset = at + commentBlockLength(s->length()) - 1;
      c.length = s->length();
      c.where = CommentWhere::afterLastFrame;
      // A larger comment is recorded without its data. An empty one passes all_of and so counts as
      // blank.
      if (s->length() <= kKeptData) {
        c.data = dataOf(*s);
        c.blank = std::all_of(c.data->begin(), c.data->end(),
                              [](char b) { return inBlankSet(static_cast<std::uint8_t>(b)); });
      }
      at = c.endOffset + 1;
      added.push_back(std::move(c));
    }
    after.comments.insert(place, added.begin(), added.end());
  }
  for (ListingWarning& w : after.warnings) w.offset = moved(w.offset);
  if (plan.insertTrailer) {
    // The file has its trailer now.
    std::erase_if(after.warnings, [](const ListingWarning& w) { return w.code == "no-trailer"; });
    // Any other warning that remains keeps the status at damaged.
    if (after.status == ListingStatus::damaged && after.warnings.empty()) {
      after.status = ListingStatus::ok;
    }
  }
  // moved() would give the offset behind the added trailer: 1000 bytes without a trailer plus a
  // 20-byte block make 1021, with the trailer at 1020.
  after.blocksEnd = plan.insertTrailer ? after.size - 1 : moved(before.blocksEnd);
  return after;
}

}  // namespace gifscrib
