// Deciding whether a 0x21 0xFE pair in the GIF file starts a real comment extension: its
// data sub-blocks are walked in the file itself, with bounds tests against the file size.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "locate/chunk_reader.h"
#include "platform/file.h"

namespace gifscrib {

// The byte values that leave a comment blank: BEL, BS, TAB, LF, CR, Ctrl-Z and space,
// as a 256-member bit set (bit n of byte k stands for the value 8k + n).
inline constexpr std::array<std::uint8_t, 32> blankSet = {0x80, 0x27, 0x00, 0x04, 0x01};

constexpr bool inBlankSet(std::uint8_t byte) {
  return (blankSet[byte >> 3] >> (byte & 7)) & 1;
}

struct ValidComment {
  std::int64_t endOffset;  // the block terminator 0x00
  std::uint8_t blank;      // 1: no data byte outside blankSet
};

// The comment starting at candidate (its 0x21) in a file of fileSize bytes, or nullopt
// when the bytes there do not form one: a sub-block would run past the end, a 0x00 stands
// inside a sub-block's data (a 0x00 as its last data byte is accepted), or no byte follows
// the block terminator. The empty form 0x21 0xFE 0x00 0x00 is valid. Read failures end
// the run.
std::optional<ValidComment> validateComment(File& gif, std::int64_t fileSize,
                                            std::int64_t candidate);
// The same for the file a search reads, taking the bytes from its block when it holds
// them.
std::optional<ValidComment> validateComment(ChunkReader& reader, std::int64_t candidate);

}  // namespace gifscrib
