/*
 * Reads comment data from memory, a file or a GIF's sub-blocks as one kind of piece stream, and
 * compares, hashes and writes it through that stream. A source holds only where its data is;
 * open() begins a new pass from the first byte, so one source can be digested, compared and then
 * written. alreadyHeld narrows by length, then by hash, and lets sameData decide. Piece boundaries
 * differ between kinds of source, so sameData and writeCommentBlock pull through Puller, which
 * cuts pieces to the length asked for.
 */
#include "machine/write_sources.h"

#include <algorithm>
#include <cstring>

#include "base/run_end.h"
#include "gif/format.h"
#include "gif/sub_blocks.h"
#include "platform/buffered_reader.h"

namespace gifscrib {
namespace {

constexpr std::size_t kPiece = 256 * 1024;

class BytePieces : public DataPieces {
 public:
  explicit BytePieces(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  std::span<const std::uint8_t> next() override {
    if (given_) return {};
    given_ = true;
    return {reinterpret_cast<const std::uint8_t*>(bytes_->data()), bytes_->size()};
  }

 private:
  // Shared with the source, so the bytes stay alive for the pieces even if the source goes first.
  std::shared_ptr<const std::string> bytes_;
  bool given_ = false;
};

class FilePieces : public DataPieces {
 public:
  FilePieces(File& file, std::int64_t size)
      : in_(file, 0, kPiece, size, "the file became shorter") {}
  std::span<const std::uint8_t> next() override { return in_.takeSome(kPiece); }

 private:
  ForwardReader in_;
};

class CommentPieces : public DataPieces {
 public:
  // The two bytes skipped are the introducer and the label, so the cursor begins at the first size
  // byte.
  CommentPieces(File& gif, std::int64_t start) : gif_(gif), blocks_(gif, start + 2) {}
  std::span<const std::uint8_t> next() override {
    for (;;) {
      if (ended_) return {};
      const std::optional<SubBlock> block = blocks_.next();
      // Running out of file is kept apart from the terminator: a missing sub-block, or one with
      // fewer bytes than its size byte promises, is an error and not the end of the data.
      if (!block || block->data.size() < block->size) {
        subBlocksPastEnd(gif_, "a comment ran past the end");
      }
      if (block->size == 0) {
        // Remembered so that a further call does not read on past the terminator into the next
        // block of the GIF.
        ended_ = true;
        return {};
      }
      return block->data;
    }
  }

 private:
  File& gif_;
  SubBlockCursor blocks_;
  bool ended_ = false;
};

// Pulls the data of one source in pieces of any wanted length.
class Puller {
 public:
  explicit Puller(const CommentSource& source) : pieces_(source.open()) {}
  // At most count of the next bytes (fewer only where the piece in hand ends).
  std::span<const std::uint8_t> take(std::size_t count) {
    // The next piece is fetched only once the last is used up, because fetching it invalidates the
    // spans handed out from the old one. With a count above 0, an empty result therefore means the
    // end of the data.
    if (piece_.empty()) piece_ = pieces_->next();
    const std::span<const std::uint8_t> bytes = piece_.first(std::min(count, piece_.size()));
    piece_ = piece_.subspan(bytes.size());
    return bytes;
  }

 private:
  std::unique_ptr<DataPieces> pieces_;
  std::span<const std::uint8_t> piece_;
};

}  // namespace

CommentSource CommentSource::ofBytes(std::string bytes) {
  CommentSource source(Kind::bytes, static_cast<std::int64_t>(bytes.size()));
  source.bytes_ = std::make_shared<const std::string>(std::move(bytes));
  return source;
}

CommentSource CommentSource::ofFile(File& file, std::int64_t size) {
  CommentSource source(Kind::file, size);
  source.file_ = &file;
  return source;
}

CommentSource CommentSource::ofComment(File& gif, const LaidComment& comment) {
  CommentSource source(Kind::comment, comment.dataLength);
  source.file_ = &gif;
  source.start_ = comment.block.offset;
  return source;
}

std::unique_ptr<DataPieces> CommentSource::open() const {
  switch (kind_) {
    case Kind::bytes: return std::make_unique<BytePieces>(bytes_);
    case Kind::file: return std::make_unique<FilePieces>(*file_, length_);
    case Kind::comment: return std::make_unique<CommentPieces>(*file_, start_);
  }
  return nullptr;
}

bool sameData(const CommentSource& a, const CommentSource& b) {
  if (a.length() != b.length()) return false;
  Puller left(a);
  Puller right(b);
  for (std::int64_t done = 0; done < a.length();) {
    // The left chunk stays valid through the inner loop, which advances only the right side. If
    // the left gives 600 bytes from memory and the right is a comment in full sub-blocks, the
    // right answers with 255, 255 and 90.
    const std::span<const std::uint8_t> x = left.take(kPiece);
    if (x.empty()) return false;
    for (std::size_t at = 0; at < x.size();) {
      const std::span<const std::uint8_t> y = right.take(x.size() - at);
      if (y.empty() || std::memcmp(x.data() + at, y.data(), y.size()) != 0) return false;
      at += y.size();
    }
    done += static_cast<std::int64_t>(x.size());
  }
  return true;
}

DataDigest digestOf(const CommentSource& source) {
  // FNV-1a over 64 bits, each byte's product mixed once more at the end.
  std::uint64_t hash = 0xCBF29CE484222325ull;
  const std::unique_ptr<DataPieces> pieces = source.open();
  // The hash runs on across pieces, so where they are cut has no effect: a text in memory and the
  // same text in sub-blocks get equal digests.
  for (auto piece = pieces->next(); !piece.empty(); piece = pieces->next()) {
    for (const std::uint8_t b : piece) hash = (hash ^ b) * 0x100000001B3ull;
  }
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  return {source.length(), hash};
}

std::vector<bool> alreadyHeld(File& gif, const GifLayout& layout,
                              const std::vector<CommentSource>& sources) {
  std::vector<bool> held(sources.size(), false);
  std::vector<DataDigest> wanted;
  wanted.reserve(sources.size());
  for (const CommentSource& s : sources) wanted.push_back(digestOf(s));
  for (const LaidComment& comment : layout.comments) {
    // Only comments of a length some source has are read.
    const bool lengthWanted = std::any_of(wanted.begin(), wanted.end(), [&](const DataDigest& d) {
      return d.length == comment.dataLength;
    });
    if (!lengthWanted) continue;
    const CommentSource existing = CommentSource::ofComment(gif, comment);
    const DataDigest digest = digestOf(existing);
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (!held[i] && wanted[i] == digest && sameData(existing, sources[i])) {
        held[i] = true;
        // One comment is used up by one source; an equal source further on has to wait for another
        // equal comment.
        break;
      }
    }
  }
  return held;
}

std::int64_t commentBlockLength(std::int64_t dataLength) {
  // The general formula would give 3 here, but writeCommentBlock puts 4 bytes for empty data.
  if (dataLength == 0) return 4;
  // Two leading bytes, the data, one size byte per sub-block started, and the terminator: 255
  // bytes of data give 2 + 255 + 1 + 1 = 259, and 256 give 2 + 256 + 2 + 1 = 261.
  return 2 + dataLength + (dataLength + kMaxSubBlockSize - 1) / kMaxSubBlockSize + 1;
}

void writeCommentBlock(const CommentSource& source,
                       const std::function<bool(std::span<const std::uint8_t>)>& put) {
  std::vector<std::uint8_t> out;
  out.reserve(kPiece + kPiece / kMaxSubBlockSize + 8);
  out.push_back(kExtensionIntroducer);
  out.push_back(kCommentLabel);
  if (source.length() == 0) {
    out.insert(out.end(), {0x00, 0x00});
    put(out);
    return;
  }
  Puller data(source);
  for (std::int64_t left = source.length(); left > 0;) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, kMaxSubBlockSize));
    // The size byte goes out ahead of its data, so the loop below must collect exactly that many
    // bytes or end the run.
    out.push_back(static_cast<std::uint8_t>(want));
    for (std::size_t got = 0; got < want;) {
      const std::span<const std::uint8_t> part = data.take(want - got);
      if (part.empty()) runtimeError(kDiskReadError, "read a comment's data", "it ended early");
      out.insert(out.end(), part.begin(), part.end());
      got += part.size();
    }
    left -= static_cast<std::int64_t>(want);
    // Tested only after a whole sub-block, so out passes kPiece by at most 255 bytes, which the
    // reserve covers.
    if (out.size() >= kPiece) {
      if (!put(out)) return;
      out.clear();
    }
  }
  out.push_back(kBlockTerminator);
  put(out);
}

}  // namespace gifscrib
