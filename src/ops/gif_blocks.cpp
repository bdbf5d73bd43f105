#include "ops/gif_blocks.h"

#include "gif/block_walk.h"
#include "gif/format.h"

namespace gifscrib {

bool byteBeforeTrailerIsSpare(File& gif, std::int64_t size) {
  const std::int64_t spare = size - 2;
  // The signature is never overwritten: the comment then starts behind it, taking nothing.
  if (spare < kSignatureSize) return true;
  if (spare < kScreenDescriptorEnd) return false;
  // The blocks must end right before it, so that it stands between blocks.
  return walkBlocks(gif, spare) == WalkEvent::end && gif.readByteAt(spare) == kBlockTerminator;
}

}  // namespace gifscrib
