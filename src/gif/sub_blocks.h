// Walking the data sub-blocks of one extension (a comment's text) forward from its first
// size byte: each step gives one sub-block's size and data, the terminator last. Every
// reader of a comment's text walks it with this cursor; the search's validation keeps its
// own walk, which is bounded by the file size and stops at the first sign of a false start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/buffered_reader.h"
#include "platform/file.h"

namespace gifscrib {

struct SubBlock {
  std::int64_t offset;                 // of the size byte
  std::uint8_t size;                   // 0: the block terminator
  std::span<const std::uint8_t> data;  // fewer than size bytes when the file ends inside
};

class SubBlockCursor {
 public:
  inline static constexpr std::size_t kDefaultBuffer = 64 * 1024;

  // The sub-blocks from the size byte at firstSizeByte on (an extension's introducer and
  // label stand two bytes before it), read through a buffer of bufferSize bytes.
  SubBlockCursor(File& file, std::int64_t firstSizeByte, std::size_t bufferSize = kDefaultBuffer);

  // The next sub-block; nullopt when the file ends before its size byte. The data stays
  // valid until the next call. After the terminator, the bytes that follow it are read
  // as the next sub-block.
  std::optional<SubBlock> next();
  // The byte ahead bytes after the last sub-block's data (0: the next size byte, 1: the
  // first byte after it), not taken; nullopt past the end of the file. A look at those
  // two leaves the last data valid.
  std::optional<std::uint8_t> peek(std::size_t ahead) { return in_.peek(ahead); }

 private:
  ForwardReader in_;
};

// Hands the data of the comment whose introducer is at commentStart to check.take(data),
// one sub-block at a time in file order, while check.valid() holds, up to the terminator
// or the end of the file; returns the check.
template <typename Check>
Check checkCommentData(File& file, std::int64_t commentStart, Check check) {
  SubBlockCursor blocks(file, commentStart + 2);
  for (std::optional<SubBlock> block = blocks.next(); block && block->size != 0 && check.valid();
       block = blocks.next()) {
    check.take(block->data);
  }
  return check;
}

// Ends the run for a comment whose sub-blocks run past the end of the file.
[[noreturn]] void subBlocksPastEnd(File& file, std::string_view detail);

}  // namespace gifscrib
