#include "locate/validate.h"

#include <span>

namespace gifscrib {
namespace {

// Reads through anything with the readAt and readByteAt of File: the file itself, or the
// reader of a search, which has most candidates in its block.
template <typename Source>
std::optional<ValidComment> validateIn(Source& gif, std::int64_t fileSize,
                                       std::int64_t candidate) {
  const std::int64_t last = fileSize - 1;
  if (candidate + 2 > last) return std::nullopt;
  std::uint8_t size = gif.readByteAt(candidate + 2);
  std::int64_t terminator;
  std::int64_t nonBlank = 0;
  if (size == 0) {
    // The program's own empty form: a zero size byte, then the terminator.
    if (candidate + 3 > last || gif.readByteAt(candidate + 3) != 0x00) return std::nullopt;
    terminator = candidate + 3;
  } else {
    // Each sub-block is read together with the size byte that follows it.
    std::array<std::uint8_t, 256> block;
    std::int64_t q = candidate + 3;  // just after the size byte
    while (true) {
      if (q + size > last) return std::nullopt;
      const std::size_t n = static_cast<std::size_t>(size) + 1;
      if (gif.readAt(q, std::span(block.data(), n)) != n) return std::nullopt;
      for (std::size_t k = 0; k < size; ++k) {
        if (!inBlankSet(block[k])) ++nonBlank;
        if (block[k] == 0x00 && k + 1 < size) return std::nullopt;
      }
      const std::uint8_t next = block[size];
      if (next == 0) {
        terminator = q + size;
        break;
      }
      q += size + 1;
      size = next;
    }
  }
  if (terminator + 1 > last) return std::nullopt;
  return ValidComment{terminator, static_cast<std::uint8_t>(nonBlank == 0 ? 1 : 0)};
}

}  // namespace

std::optional<ValidComment> validateComment(File& gif, std::int64_t fileSize,
                                            std::int64_t candidate) {
  return validateIn(gif, fileSize, candidate);
}

std::optional<ValidComment> validateComment(ChunkReader& reader, std::int64_t candidate) {
  return validateIn(reader, reader.fileSize(), candidate);
}

}  // namespace gifscrib
