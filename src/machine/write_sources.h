// The data of a comment a machine write adds, compares or extracts: bytes held in memory
// (a text from the command line, a record's), a whole file's content, or the data
// sub-blocks of a comment in a GIF file. Each is read as a stream of pieces, so a comment
// of any length passes through a small buffer.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "machine/write_layout.h"
#include "platform/file.h"

namespace gifscrib {

// The pieces of one comment's data in order; an empty piece once they are all given.
// A piece stays valid until the next call.
class DataPieces {
 public:
  virtual ~DataPieces() = default;
  virtual std::span<const std::uint8_t> next() = 0;
};

class CommentSource {
 public:
  static CommentSource ofBytes(std::string bytes);
  // The first size bytes of file (which must stay open while the source is used).
  static CommentSource ofFile(File& file, std::int64_t size);
  // The data of a comment of gif (which must stay open while the source is used).
  static CommentSource ofComment(File& gif, const LaidComment& comment);

  std::int64_t length() const { return length_; }
  std::unique_ptr<DataPieces> open() const;

 private:
  enum class Kind { bytes, file, comment };
  CommentSource(Kind kind, std::int64_t length) : kind_(kind), length_(length) {}
  Kind kind_;
  std::int64_t length_;
  std::shared_ptr<const std::string> bytes_;
  File* file_ = nullptr;
  std::int64_t start_ = 0;  // of a comment: its 0x21
};

// Whether the two hold the same bytes.
bool sameData(const CommentSource& a, const CommentSource& b);

// A digest of the data (its length and a 64-bit hash) that tells most different comments
// apart without holding them; equal digests are confirmed with sameData.
struct DataDigest {
  std::int64_t length = 0;
  std::uint64_t hash = 0;
  bool operator==(const DataDigest&) const = default;
};
DataDigest digestOf(const CommentSource& source);

// Which of the sources the GIF already holds: each comment of the file counts for one
// source with the same bytes, so two equal comments of a source file are put back twice
// when the file lost both, once when it kept one. One flag per source.
std::vector<bool> alreadyHeld(File& gif, const GifLayout& layout,
                              const std::vector<CommentSource>& sources);

// The length of the comment extension writeCommentBlock makes for dataLength bytes.
std::int64_t commentBlockLength(std::int64_t dataLength);

// Streams the comment extension holding the source's data to put, in pieces, until put
// returns false: 0x21 0xFE, the data in sub-blocks of 255 bytes and one of the rest (none
// when it divides evenly), the terminator. Without data, 21 FE 00 00: the searches pass
// over a comment with no sub-block at all.
void writeCommentBlock(const CommentSource& source,
                       const std::function<bool(std::span<const std::uint8_t>)>& put);

}  // namespace gifscrib
