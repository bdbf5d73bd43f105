#include "gif/sub_blocks.h"

#include <algorithm>
#include <string>

#include "base/run_end.h"
#include "gif/format.h"

namespace gifscrib {

SubBlockCursor::SubBlockCursor(File& file, std::int64_t firstSizeByte, std::size_t bufferSize)
    : in_(file, firstSizeByte, std::max<std::size_t>(bufferSize, 2 * (kMaxSubBlockSize + 1))) {}

std::optional<SubBlock> SubBlockCursor::next() {
  const std::int64_t offset = in_.offset();
  const std::span<const std::uint8_t> size = in_.take(1);
  if (size.empty()) return std::nullopt;
  const std::uint8_t n = size[0];
  // The data and the two bytes after it are in the buffer at once, so that a look at
  // those bytes reads nothing and leaves the data where it is.
  in_.peek(std::size_t{n} + 1);
  return SubBlock{offset, n, in_.take(n)};
}

void subBlocksPastEnd(File& file, std::string_view detail) {
  runtimeError(kDiskReadError, "read " + file.hostPath(), detail);
}

}  // namespace gifscrib
