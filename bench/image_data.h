// The image blocks of generated GIFs: an image descriptor and LZW data that decoders
// accept (literal codes after clear codes, so the code width stays at 9 bits), sized to an
// exact byte count. The data looks random, holds 0x21 bytes as often as real LZW data
// does, and never the pair 0x21 0xFE, so comment searches find only the real comments.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

namespace gifscrib::gifgen {

using ByteSink = std::function<void(std::span<const std::uint8_t>)>;

// The smallest image block: a 1x1 image.
inline constexpr std::int64_t kMinImageBytes = 17;

struct ImagePlan {
  int width = 0;
  int height = 0;
  std::int64_t extraClears = 0;  // clear codes after the last pixel, to fill the budget
  std::int64_t dataBytes = 0;    // LZW bytes, sub-block sizes not counted
  std::int64_t blocks = 0;       // data sub-blocks
  std::int64_t size() const { return 12 + dataBytes + blocks; }  // the whole image block
};

// Size of the image block for a full width x height image without padding.
std::int64_t imageBytes(int width, int height);

// Plans an image block of exactly budget bytes (at least kMinImageBytes), as large as
// possible within width x height pixels. Throws std::invalid_argument when budget is
// too small.
ImagePlan planImage(std::int64_t budget, int maxWidth, int maxHeight);

// Writes the planned image block, mostly in large pieces.
void writeImage(const ImagePlan& plan, const ByteSink& sink);

}  // namespace gifscrib::gifgen
