#include "ops/gif_blocks.h"

#include <vector>

#include "gif/format.h"

namespace gifscrib {
namespace {

constexpr std::size_t kBuffer = 64 * 1024;

// The bytes below a limit, read forward through one buffer; nullopt past the limit.
class BlockReader {
 public:
  BlockReader(File& file, std::int64_t limit) : file_(file), limit_(limit) {}

  std::optional<std::uint8_t> at(std::int64_t offset) {
    if (offset < 0 || offset >= limit_) return std::nullopt;
    if (offset < start_ || offset >= start_ + static_cast<std::int64_t>(buffer_.size())) {
      buffer_.resize(kBuffer);
      buffer_.resize(file_.readAt(offset, buffer_));
      start_ = offset;
      if (buffer_.empty()) return std::nullopt;
    }
    return buffer_[static_cast<std::size_t>(offset - start_)];
  }

 private:
  File& file_;
  std::int64_t limit_;
  std::int64_t start_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// The offset just past the data sub-blocks that begin at offset (past their terminator).
std::optional<std::int64_t> pastSubBlocks(BlockReader& in, std::int64_t offset) {
  for (;;) {
    const std::optional<std::uint8_t> size = in.at(offset);
    if (!size) return std::nullopt;
    offset += 1 + *size;
    if (*size == 0) return offset;
  }
}

}  // namespace

std::optional<std::int64_t> firstNonBlockByte(File& gif, std::int64_t size) {
  BlockReader in(gif, size);
  const std::optional<std::uint8_t> screen = in.at(kPackedFieldsOffset);
  if (!screen) return std::nullopt;
  std::int64_t p = kScreenDescriptorEnd + colourTableSize(*screen);
  for (;;) {
    const std::optional<std::uint8_t> introducer = in.at(p);
    if (!introducer) return std::nullopt;
    std::optional<std::int64_t> next;
    if (*introducer == kExtensionIntroducer) {
      next = pastSubBlocks(in, p + 2);
    } else if (*introducer == kImageSeparator) {
      const std::optional<std::uint8_t> packed = in.at(p + kImagePackedFieldsOffset);
      if (!packed) return std::nullopt;
      // The descriptor, its colour table, the LZW code size byte, then the data.
      next = pastSubBlocks(in, p + kImageDescriptorSize + colourTableSize(*packed) + 1);
    } else {
      return p;
    }
    if (!next) return std::nullopt;
    p = *next;
  }
}

bool byteBeforeTrailerIsFree(File& gif, std::int64_t size) {
  if (size <= kScreenDescriptorEnd) return true;
  const std::optional<std::int64_t> end = firstNonBlockByte(gif, size);
  return end && *end < size - 1;
}

}  // namespace gifscrib
