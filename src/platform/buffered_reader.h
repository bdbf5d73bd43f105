// Reading a File through one buffer in the order a walk goes: forward from an offset, or
// backward from an end down to a floor. One read fills the buffer for many small steps;
// read failures end the run as File's reads do.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace gifscrib {

class ForwardReader {
 public:
  // Reads from offset on, bufferSize bytes at a time, up to the end of the file or to
  // limit (an offset), whichever comes first. With a shortfall text, the file must reach
  // the limit: a read that finds it shorter ends the run with that text as the detail.
  ForwardReader(File& file, std::int64_t offset, std::size_t bufferSize,
                std::int64_t limit = INT64_MAX, std::string_view shortfall = {});

  File& file() { return file_; }
  std::int64_t offset() const { return start_ + static_cast<std::int64_t>(at_); }  // next byte

  // The byte ahead bytes after the next one, not taken; nullopt past the end.
  std::optional<std::uint8_t> peek(std::size_t ahead = 0);
  // Takes the next count bytes (at most the buffer's size) as one span, fewer only where
  // the end comes first. Valid until the next call.
  std::span<const std::uint8_t> take(std::size_t count);
  // Takes what the buffer holds of the next count bytes (for long stretches): at least
  // one byte unless the end has come.
  std::span<const std::uint8_t> takeSome(std::size_t count);
  // Passes over the bytes up to offset (at or after offset()); what lies beyond the
  // buffer is not read.
  void skipTo(std::int64_t offset);

 private:
  // Makes the buffer hold count bytes from the next one, or all that are left.
  void fill(std::size_t count);

  File& file_;
  std::int64_t limit_;
  std::string_view shortfall_;
  std::int64_t start_;  // offset of buffer_[0]
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;      // index of the next byte
  std::size_t length_ = 0;  // bytes of the buffer that hold file data
  bool ended_ = false;      // a read has come to the end
};

class BackwardReader {
 public:
  // Reads the bytes below end down to floor (an offset), pieceSize bytes at a time.
  BackwardReader(File& file, std::int64_t end, std::int64_t floor, std::size_t pieceSize);

  // The piece just below the last one given (the first: just below end), in file order;
  // empty once the floor is reached. A file that turns out shorter than end ends the run.
  std::span<const std::uint8_t> previous();
  // The offset of the first byte of the last piece given.
  std::int64_t offset() const { return end_; }

 private:
  File& file_;
  std::int64_t end_;  // one past the next piece
  std::int64_t floor_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace gifscrib
