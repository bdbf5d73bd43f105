// The bytes and sizes of the GIF format that the program reads and writes: the signature,
// the logical screen, the block introducers and labels, sub-blocks and the trailer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace gifscrib {

inline constexpr std::int64_t kSignatureSize = 6;           // "GIF87a" or "GIF89a"
inline constexpr std::int64_t kVersionOffset = 4;           // the "7" or "9" of the version
inline constexpr std::int64_t kScreenDescriptorEnd = 13;    // signature and logical screen
inline constexpr std::int64_t kPackedFieldsOffset = 10;     // of the logical screen descriptor
inline constexpr std::uint8_t kColourTableFlag = 0x80;      // packed fields: a colour table follows
inline constexpr std::uint8_t kColourTableSizeBits = 0x07;  // 3 * 2^(n + 1) bytes of table
inline constexpr std::int64_t kImageDescriptorSize = 10;    // 0x2C and nine more bytes
inline constexpr std::int64_t kImagePackedFieldsOffset = 9;  // within the image descriptor

inline constexpr std::uint8_t kExtensionIntroducer = 0x21;
inline constexpr std::uint8_t kCommentLabel = 0xFE;
inline constexpr std::uint8_t kImageSeparator = 0x2C;
inline constexpr std::uint8_t kTrailer = 0x3B;
inline constexpr std::uint8_t kBlockTerminator = 0x00;  // the sub-block of size 0
inline constexpr std::uint8_t kEndOfFileByte = 0x1A;    // DOS end-of-file filler
inline constexpr int kMaxSubBlockSize = 255;

// The size in bytes of the colour table that packed fields announce (0 when there is none).
constexpr std::int64_t colourTableSize(std::uint8_t packedFields) {
  return (packedFields & kColourTableFlag)
             ? 3 * (std::int64_t{2} << (packedFields & kColourTableSizeBits))
             : 0;
}

// Whether the file's first bytes are a GIF signature, "GIF87a" or "GIF89a" (false when
// fewer than kSignatureSize are given).
inline bool isGifSignature(std::span<const std::uint8_t> head) {
  if (head.size() < static_cast<std::size_t>(kSignatureSize)) return false;
  const std::string_view text(reinterpret_cast<const char*>(head.data()), kSignatureSize);
  return text == "GIF87a" || text == "GIF89a";
}

}  // namespace gifscrib
