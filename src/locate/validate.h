// Deciding whether a 0x21 0xFE pair in the GIF file starts a real comment extension: its
// data sub-blocks are walked in the file itself, with bounds tests against the file size.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "locate/chunk_reader.h"
#include "platform/file.h"

namespace gifscrib {

// The byte values that leave a comment blank: BEL, BS, TAB, LF, CR, Ctrl-Z and space,
// as a 256-member bit set (bit n of byte k stands for the value 8k + n).
inline constexpr std::array<std::uint8_t, 32> blankSet = {0x80, 0x27, 0x00, 0x04, 0x01};

constexpr bool inBlankSet(std::uint8_t byte) { return (blankSet[byte >> 3] >> (byte & 7)) & 1; }

// What a run of validations remembers between the candidates it validates: the size bytes
// of chains found invalid are marked, so that a chain another candidate runs into is not
// walked again, and the sub-blocks are read through a small window of the file. The marks
// are kept within a bound (then started afresh), so this alone does not keep a search
// linear on hostile bytes: the comment searches follow candidates with the chain sweep
// (locate/chain_sweep.h) and use the memo only as the window for comments at block
// boundaries.
class ValidationMemo {
 public:
  bool knownInvalid(std::int64_t offset) const;
  void markInvalid(std::int64_t offset);
  // Reads into `into` at offset through the window; fewer bytes at the end of the file.
  std::size_t read(File& gif, std::int64_t offset, std::span<std::uint8_t> into);

 private:
  static constexpr int kPageShift = 12;               // 4 Ki offsets per page of marks
  static constexpr std::size_t kMostPages = 1 << 16;  // 32 MiB of marks; then start afresh
  static constexpr std::size_t kWindow = 4096;
  std::unordered_map<std::int64_t, std::vector<std::uint64_t>> pages_;
  std::vector<std::uint8_t> window_;
  std::int64_t windowStart_ = 0;
};

struct ValidComment {
  std::int64_t endOffset;  // the block terminator 0x00
  std::uint8_t blank;      // 1: no data byte outside blankSet
};

// The comment starting at candidate (its 0x21) in a file of fileSize bytes, or nullopt
// when the bytes there do not form one: a sub-block would run past the end, a 0x00 stands
// inside a sub-block's data (a 0x00 as its last data byte is accepted), or no byte follows
// the block terminator. The empty form 0x21 0xFE 0x00 0x00 is valid. Read failures end
// the run. With a memo, chains it knows to be invalid are not walked again, and the chain
// of an invalid candidate is marked in it.
std::optional<ValidComment> validateComment(File& gif, std::int64_t fileSize,
                                            std::int64_t candidate, ValidationMemo* memo = nullptr);
// The same in the file a search reads: bytes its block holds are taken from there.
std::optional<ValidComment> validateComment(ChunkReader& reader, std::int64_t candidate,
                                            ValidationMemo* memo = nullptr);

// The comment extension whose 0x21 stands at a block boundary at start: its sub-blocks
// are followed to the terminator, whatever bytes their data holds, and it is blank as
// above. nullopt when they run past the end of the file, and for an extension without
// data sub-blocks unless it is the empty form 0x21 0xFE 0x00 0x00 (whose terminator is
// then the second 0x00; other readers show no comment for the shorter form either).
std::optional<ValidComment> readComment(ChunkReader& reader, std::int64_t start,
                                        ValidationMemo* memo = nullptr);

}  // namespace gifscrib
