#include "machine/file_listing.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "base/run_end.h"
#include "gif/format.h"
#include "locate/chunk_reader.h"
#include "locate/comment_finder.h"
#include "locate/scan_workers.h"
#include "locate/search_steps.h"
#include "machine/gif_outline.h"

namespace gifscrib {
namespace {

// The data of a file's comments is kept for output up to this many bytes in all; the rest
// is read again when the record is written.
constexpr std::int64_t kKeptData = 1 << 20;
constexpr std::size_t kPiece = 64 * 1024;

// Hands every chunk of the search to the outline before the search looks at it, so that
// the outline has seen each comment's place by the time the search reports it.
class OutlineSteps final : public ChunkSteps {
 public:
  OutlineSteps(ChunkReader& reader, GifOutline& outline) : reader_(reader), outline_(outline) {}
  void begin(std::int64_t first, std::int64_t last, std::int64_t) override {
    if (outline_.end() != OutlineEnd::walking || outline_.position() > last) return;
    outline_.feed(reader_.bytes(first, last), first);
  }
  bool goOn() override { return true; }

 private:
  ChunkReader& reader_;
  GifOutline& outline_;
};

// Reads the sub-blocks of a comment, [first size byte, terminator], through read(offset,
// span) in pieces of at most kPiece bytes, handing each stretch of data to take. Returns the
// data's length; ends the run when the sub-blocks no longer end at the terminator (the
// file changed).
template <typename Read, typename Take>
std::int64_t walkCommentData(const std::string& hostPath, std::int64_t firstSizeByte,
                             std::int64_t terminator, Read read, Take take) {
  const std::int64_t span = terminator - firstSizeByte + 1;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(span, kPiece)));
  std::int64_t length = 0;
  std::int64_t left = 0;  // data bytes of the current sub-block still to come
  bool ended = false;     // the terminator has been read where it should stand
  bool stopped = false;   // a size byte of 0 has been read
  for (std::int64_t at = firstSizeByte; at <= terminator && !stopped;) {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(terminator + 1 - at, static_cast<std::int64_t>(buffer.size())));
    if (read(at, std::span(buffer.data(), n)) != n) break;
    for (std::size_t i = 0; i < n;) {
      if (left > 0) {
        const auto d = std::min(static_cast<std::size_t>(left), n - i);
        take(std::span<const std::uint8_t>(buffer.data() + i, d));
        left -= static_cast<std::int64_t>(d);
        length += static_cast<std::int64_t>(d);
        i += d;
        continue;
      }
      const std::int64_t offset = at + static_cast<std::int64_t>(i);
      left = buffer[i++];
      if (left == 0) {
        // The terminator; the empty form 0x21 0xFE 0x00 0x00 has its second 0x00 as one.
        const bool emptyForm = offset == firstSizeByte && terminator == offset + 1;
        ended = offset == terminator || emptyForm;
        stopped = true;
        break;
      }
    }
    at += static_cast<std::int64_t>(n);
  }
  if (!ended) {
    runtimeError(kDiskReadError, "read " + hostPath, "the file changed while it was read");
  }
  return length;
}

void appendTo(std::string& text, std::span<const std::uint8_t> bytes) {
  text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Bytes behind the trailer that are neither comments nor the 0x00 and 0x1A filler.
struct TrailScan {
  std::int64_t from = -1;  // the next byte to look at (-1: no trailer seen)
  std::int64_t firstJunk = -1;
  std::int64_t junk = 0;

  void look(ChunkReader& reader, std::int64_t to) {
    std::array<std::uint8_t, 4096> buffer;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    while (from < to) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(to - from, buffer.size()));
      if (reader.readAt(from, std::span(buffer.data(), n)) != n) {
        runtimeError(kDiskReadError, "read " + reader.file().hostPath(),
                     "the file ended before its size");
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (buffer[i] == kBlockTerminator || buffer[i] == kEndOfFileByte) continue;
        if (firstJunk < 0) firstJunk = from + static_cast<std::int64_t>(i);
        ++junk;
      }
      from += static_cast<std::int64_t>(n);
    }
  }
};

void readScreen(ChunkReader& reader, FileListing& listing) {
  const std::int64_t size = reader.fileSize();
  const std::span<const std::uint8_t> head = reader.bytes(0, std::min<std::int64_t>(size, 10) - 1);
  listing.version.assign(reinterpret_cast<const char*>(head.data()) + 3, 3);
  if (head.size() >= 10) {
    listing.width = head[6] | (head[7] << 8);
    listing.height = head[8] | (head[9] << 8);
  }
}

void noteOutline(const GifOutline& outline, const TrailScan& trail, FileListing& listing) {
  listing.frames = outline.frames();
  listing.graphicControls = outline.graphicControls();
  listing.plainTexts = outline.plainTexts();
  listing.applications = outline.applications();
  listing.applicationIds = outline.applicationIds();
  listing.status = ListingStatus::damaged;
  listing.blocksEnd = outline.endOffset();
  switch (outline.end()) {
    case OutlineEnd::trailer: listing.status = ListingStatus::ok; break;
    case OutlineEnd::strayByte:
      listing.warnings.push_back({"stray-byte", outline.endOffset()});
      break;
    case OutlineEnd::cutShort:
      listing.warnings.push_back({"cut-short", outline.endOffset()});
      break;
    case OutlineEnd::end:
    case OutlineEnd::walking:
      listing.warnings.push_back({"no-trailer", outline.endOffset()});
      break;
  }
  if (trail.junk > 0) listing.warnings.push_back({"trailing-data", trail.firstJunk, trail.junk});
  std::sort(listing.warnings.begin(), listing.warnings.end(),
            [](const ListingWarning& a, const ListingWarning& b) { return a.offset < b.offset; });
}

// Searches the file for its comments as the searches do, following its outline alongside,
// and hands each comment to visit in file order with its place (before-frame stands for
// every comment at a block boundary: the caller knows the number of frames only at the
// end). The data of a comment is read when keep(comment) says so.
template <typename Keep, typename Visit>
void walkListedComments(File& gif, ChunkReader& reader, GifOutline& outline, TrailScan& trail,
                        Keep keep, Visit visit) {
  OutlineSteps steps(reader, outline);
  searchComments(
      reader, SIZE_MAX,
      [&](const CommentSpot& spot) {
        ListedComment c;
        c.offset = spot.startOffset;
        c.endOffset = spot.endOffset;
        c.blank = spot.blank != 0;
        const GifOutline::CommentPlace place = outline.placeOf(c.offset);
        if (outline.end() == OutlineEnd::trailer && trail.from < 0) {
          trail.from = outline.endOffset() + 1;
        }
        if (place.atBoundary) {
          c.frame = place.framesBefore + 1;
          c.where = CommentWhere::beforeFrame;
        } else if (trail.from >= 0 && c.offset > outline.endOffset()) {
          c.where = CommentWhere::afterTrailer;
          trail.look(reader, c.offset);
          trail.from = std::max(trail.from, c.endOffset + 1);
        }
        const bool kept = keep(c);
        std::string data;
        c.length = walkCommentData(
            gif.hostPath(), c.offset + 2, c.endOffset,
            [&](std::int64_t at, std::span<std::uint8_t> into) { return reader.readAt(at, into); },
            [&](std::span<const std::uint8_t> bytes) {
              if (kept) appendTo(data, bytes);
            });
        if (kept) c.data = std::move(data);
        visit(std::move(c));
      },
      steps);
  outline.feed({}, reader.fileSize());  // a file too short for its screen is cut short here
  if (outline.end() == OutlineEnd::trailer) {
    if (trail.from < 0) trail.from = outline.endOffset() + 1;
    trail.look(reader, reader.fileSize());
  }
}

// A comment at a block boundary behind the last frame stands after it.
void placeAmongFrames(ListedComment& c, std::int64_t frames) {
  if (c.where == CommentWhere::beforeFrame && c.frame > frames) {
    c.where = CommentWhere::afterLastFrame;
    c.frame = 0;
  }
}

}  // namespace

FileListing readListing(File& gif, std::int64_t size, std::string name, bool wantData) {
  FileListing listing;
  listing.file = std::move(name);
  listing.size = size;
  ChunkReader reader(gif, listing.size);
  if (!hasGifSignature(reader)) {
    listing.status = ListingStatus::notGif;
    return listing;
  }
  readScreen(reader, listing);
  GifOutline outline(reader);
  TrailScan trail;
  std::int64_t kept = 0;
  walkListedComments(
      gif, reader, outline, trail,
      [&](const ListedComment& c) {
        if (!wantData || listing.commentsDropped || kept + (c.endOffset - c.offset) > kKeptData) {
          return false;
        }
        kept += c.endOffset - c.offset;
        return true;
      },
      [&](ListedComment c) {
        ++listing.commentCount;
        if (listing.commentsDropped) return;
        if (listing.comments.size() == kMostHeldComments) {
          // Too many to hold: the record finds them again as it is written.
          listing.commentsDropped = true;
          listing.comments.clear();
          listing.comments.shrink_to_fit();
          return;
        }
        listing.comments.push_back(std::move(c));
      });
  noteOutline(outline, trail, listing);
  for (ListedComment& c : listing.comments) placeAmongFrames(c, listing.frames);
  return listing;
}

void forEachComment(File& gif, const FileListing& listing,
                    const std::function<void(const ListedComment&)>& visit) {
  if (!listing.commentsDropped) {
    for (const ListedComment& c : listing.comments) visit(c);
    return;
  }
  ChunkReader reader(gif, listing.size);
  GifOutline outline(reader);
  TrailScan trail;
  walkListedComments(
      gif, reader, outline, trail, [](const ListedComment&) { return false; },
      [&](ListedComment c) {
        placeAmongFrames(c, listing.frames);
        visit(c);
      });
}

std::string readCommentData(File& gif, const ListedComment& comment) {
  std::string data;
  data.reserve(static_cast<std::size_t>(comment.length));
  walkCommentData(
      gif.hostPath(), comment.offset + 2, comment.endOffset,
      [&](std::int64_t at, std::span<std::uint8_t> into) { return gif.readAt(at, into); },
      [&](std::span<const std::uint8_t> bytes) { appendTo(data, bytes); });
  return data;
}

FileListing errorListing(std::string name, std::int64_t size, std::string error) {
  FileListing listing;
  listing.file = std::move(name);
  listing.size = size;
  listing.status = ListingStatus::error;
  listing.error = std::move(error);
  return listing;
}

}  // namespace gifscrib
