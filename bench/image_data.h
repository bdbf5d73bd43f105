// The image blocks of generated GIFs: an image descriptor and LZW data that decoders
// accept (literal codes after clear codes, so the code width stays at 9 bits), sized to an
// exact byte count. The data looks random and holds 0x21 bytes as often as real LZW data
// does. By default it never holds the pair 0x21 0xFE, so comment searches find only the
// real comments; it can also hold such pairs by chance as real encoders' data does.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace gifscrib::gifgen {

using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// The smallest image block: a 1x1 image.
inline constexpr std::int64_t kMinImageBytes = 17;

// What the image data holds besides its pixels.
struct ImageData {
  // 0x21 0xFE pairs by chance, as in real LZW data (about 16 per MiB with sub-blocks of
  // 255 bytes, about 50 with 254), about 0.8 % of them followed by bytes whose sub-block
  // chain ends as a comment's does (they pass the test a comment search makes of a pair).
  // Without, the data holds no such pair.
  bool chancePairs = false;
  // The data sub-blocks' size: 255, or 254 as some encoders write them (every size byte
  // is then 0xFE, so a data byte 0x21 in front of one makes a pair). Only the last
  // sub-blocks of an image are shorter.
  int subBlockSize = 255;
  bool operator==(const ImageData&) const = default;
};

struct ImagePlan {
  int width = 0;
  int height = 0;
  std::int64_t extraClears = 0;  // clear codes after the last pixel, to fill the budget
  std::int64_t dataBytes = 0;    // LZW bytes, sub-block sizes not counted
  std::int64_t blocks = 0;       // data sub-blocks
  int subBlockSize = 255;
  std::int64_t size() const { return 12 + dataBytes + blocks; }  // the whole image block
};

// Throws std::invalid_argument for data that cannot be written: sub-blocks neither of 254
// nor of 255 bytes, or of 254 without chance pairs.
void checkImageData(const ImageData& data);

// Size of the image block for a full width x height image without padding.
std::int64_t imageBytes(int width, int height, const ImageData& data = {});

// Plans an image block of exactly budget bytes (at least kMinImageBytes), as large as
// possible within width x height pixels. Throws std::invalid_argument when budget is
// too small or the sub-block size is neither 254 nor 255.
ImagePlan planImage(std::int64_t budget, int maxWidth, int maxHeight, const ImageData& data = {});

// The chance pairs written, and of them those that pass the old test.
struct ChancePairs {
  std::int64_t pairs = 0;
  std::int64_t passing = 0;
};

// Writes the planned image block, mostly in large pieces; returns its chance pairs.
// tileIndex counts the tiles of data written so far in the file, so that the chance pairs
// go on in the same rhythm from one image to the next.
ChancePairs writeImage(const ImagePlan& plan, const ByteSink& sink, const ImageData& data = {},
                       std::int64_t* tileIndex = nullptr);

// Whether the bytes from `at` on (a 0x21 0xFE pair) form a comment extension as a search
// for comments by their pairs tests it: a chain of sub-blocks without 0x00 in their data
// (a last data byte 0x00 allowed), its terminator and one byte more, all within bytes.
// nullopt when the chain runs past the end of bytes before it is decided.
std::optional<bool> pairPassesTheOldTest(std::span<const std::uint8_t> bytes, std::size_t at);

}  // namespace gifscrib::gifgen
