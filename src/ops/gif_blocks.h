// Walking the blocks of a GIF file from its header on, far enough to tell which bytes
// before the trailer belong to a block: /t- may only take a byte that none needs.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/file.h"

namespace gifscrib {

// The offset of the first byte, among the first `size` bytes of the file, where a block
// should begin but none does: the trailer 0x3B, or a byte that starts no block (such as a
// stray 0x00). nullopt when a block runs past `size`. Reads forward through a buffer.
std::optional<std::int64_t> firstNonBlockByte(File& gif, std::int64_t size);

// Whether the byte before the trailer at size - 1 is free: no block needs it. False when
// the blocks run right up to size - 1 (the byte ends the last block) or past the end (the
// last block is cut short, and the bytes there are its own); true when a byte that starts
// no block (a stray 0x00) stands at or before it, and for a file too short to hold the
// logical screen, which has no block to damage.
bool byteBeforeTrailerIsFree(File& gif, std::int64_t size);

}  // namespace gifscrib
