#include "image_data.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace gifscrib::gifgen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Minimum code size 8: codes are 9 bits wide; 256 clears the table, 257 ends the data.
// After a clear at most 247 literals follow, so the table never reaches 512 entries and
// the width never changes. 248 codes of 9 bits are exactly 279 bytes, and 85 such
// periods fill exactly 93 sub-blocks of 255 bytes: a tile that repeats as it stands.
constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr std::int64_t kLiteralsPerClear = 247;
constexpr std::int64_t kPeriodsPerTile = 85;
constexpr std::int64_t kTileStreamBytes = 23715;
constexpr std::int64_t kTileBlocks = 93;
constexpr std::int64_t kTileBytes = kTileBlocks * 256;
constexpr std::int64_t kTilesPerRun = 176;  // about 4 MiB handed over per write

std::int64_t codeCount(std::int64_t pixels, std::int64_t extraClears) {
  return pixels + (pixels + kLiteralsPerClear - 1) / kLiteralsPerClear + extraClears + 1;
}

std::int64_t dataBytesFor(std::int64_t pixels, std::int64_t extraClears) {
  return (9 * codeCount(pixels, extraClears) + 7) / 8;
}

// Sub-blocks never hold 254 bytes: a size byte 0xFE behind a data byte 0x21 would look
// like a comment introducer.
std::int64_t minBlocks(std::int64_t dataBytes) {
  return (dataBytes + 254) / 255 + (dataBytes % 255 == 254 ? 1 : 0);
}

std::int64_t blockSizeFor(std::int64_t pixels, std::int64_t extraClears) {
  const std::int64_t d = dataBytesFor(pixels, extraClears);
  return 12 + d + minBlocks(d);
}

// count sub-block sizes summing to bytes: full blocks first, the shorter ones last.
std::vector<int> blockSizes(std::int64_t bytes, std::int64_t count) {
  std::vector<int> sizes;
  sizes.reserve(static_cast<std::size_t>(count));
  for (std::int64_t left = count; left > 0; --left) {
    std::int64_t size = std::min<std::int64_t>(255, bytes - (left - 1));
    if (size == 254 && left > 1) size = 253;
    if (size < 1 || size == 254) throw std::logic_error("no sub-block layout");
    sizes.push_back(static_cast<int>(size));
    bytes -= size;
  }
  if (bytes != 0) throw std::logic_error("sub-blocks do not hold the data");
  return sizes;
}

Bytes pack(const std::vector<std::uint16_t>& codes) {
  Bytes out;
  out.reserve(codes.size() * 9 / 8 + 2);
  std::uint32_t bits = 0;
  int held = 0;
  for (std::uint16_t code : codes) {
    bits |= static_cast<std::uint32_t>(code) << held;
    held += 9;
    while (held >= 8) {
      out.push_back(static_cast<std::uint8_t>(bits));
      bits >>= 8;
      held -= 8;
    }
  }
  if (held > 0) out.push_back(static_cast<std::uint8_t>(bits));
  return out;
}

struct Framed {
  Bytes bytes;
  std::vector<std::int64_t> streamIndex;  // per framed byte; -1 for a size byte
};

Framed frame(const Bytes& stream, const std::vector<int>& sizes) {
  Framed f;
  f.bytes.reserve(stream.size() + sizes.size());
  f.streamIndex.reserve(stream.size() + sizes.size());
  std::int64_t at = 0;
  for (int size : sizes) {
    f.bytes.push_back(static_cast<std::uint8_t>(size));
    f.streamIndex.push_back(-1);
    for (int i = 0; i < size; ++i, ++at) {
      f.bytes.push_back(stream[static_cast<std::size_t>(at)]);
      f.streamIndex.push_back(at);
    }
  }
  return f;
}

// Packs and frames codes; wherever the result holds 0x21 0xFE, changes a bit of a
// literal under the 0xFE (any literal is valid after a clear) and tries again.
Bytes framedWithoutPairs(std::vector<std::uint16_t>& codes, const std::vector<int>& sizes) {
  for (;;) {
    const Framed f = frame(pack(codes), sizes);
    const auto pair =
        std::adjacent_find(f.bytes.begin(), f.bytes.end(),
                           [](std::uint8_t a, std::uint8_t b) { return a == 0x21 && b == 0xFE; });
    if (pair == f.bytes.end()) return f.bytes;
    const std::int64_t streamAt =
        f.streamIndex[static_cast<std::size_t>(pair - f.bytes.begin()) + 1];
    if (streamAt < 0) throw std::logic_error("size byte 0xFE");
    bool changed = false;
    for (std::int64_t bit = streamAt * 8; bit < streamAt * 8 + 8 && !changed; ++bit) {
      std::uint16_t& code = codes[static_cast<std::size_t>(bit / 9)];
      const int bitInCode = static_cast<int>(bit % 9);
      if (code < 256 && bitInCode < 8) {
        code ^= static_cast<std::uint16_t>(1u << bitInCode);
        changed = true;
      }
    }
    if (!changed) throw std::logic_error("no literal under a 0xFE byte");
  }
}

struct Tile {
  std::vector<std::uint16_t> literals;  // kPeriodsPerTile periods of kLiteralsPerClear
  Bytes run;                            // kTilesPerRun framed tiles back to back
};

std::vector<std::uint16_t> periodCodes(const std::vector<std::uint16_t>& literals,
                                       std::int64_t periods) {
  std::vector<std::uint16_t> codes;
  codes.reserve(static_cast<std::size_t>(periods * (kLiteralsPerClear + 1)));
  for (std::int64_t p = 0; p < periods; ++p) {
    codes.push_back(kClear);
    const auto first = literals.begin() + p * kLiteralsPerClear;
    codes.insert(codes.end(), first, first + kLiteralsPerClear);
  }
  return codes;
}

const Tile& tile() {
  static const Tile built = [] {
    Tile t;
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::int64_t i = 0; i < kPeriodsPerTile * kLiteralsPerClear; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      t.literals.push_back(static_cast<std::uint16_t>(state >> 56));
    }
    std::vector<std::uint16_t> codes = periodCodes(t.literals, kPeriodsPerTile);
    const Bytes one = framedWithoutPairs(codes, blockSizes(kTileStreamBytes, kTileBlocks));
    // Keep the repaired literals, so that streams built from them match the tile.
    for (std::int64_t p = 0; p < kPeriodsPerTile; ++p) {
      std::copy_n(codes.begin() + p * (kLiteralsPerClear + 1) + 1, kLiteralsPerClear,
                  t.literals.begin() + p * kLiteralsPerClear);
    }
    t.run.reserve(static_cast<std::size_t>(kTileBytes * kTilesPerRun));
    for (std::int64_t i = 0; i < kTilesPerRun; ++i)
      t.run.insert(t.run.end(), one.begin(), one.end());
    return t;
  }();
  return built;
}

// Largest n in [low, high] with fits(n), given fits(low).
template <typename Fits>
std::int64_t largestFitting(std::int64_t low, std::int64_t high, Fits fits) {
  while (low < high) {
    const std::int64_t mid = low + (high - low + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

void putWord(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::int64_t imageBytes(int width, int height) {
  return blockSizeFor(static_cast<std::int64_t>(width) * height, 0);
}

ImagePlan planImage(std::int64_t budget, int maxWidth, int maxHeight) {
  if (budget < kMinImageBytes) {
    throw std::invalid_argument("an image needs at least " + std::to_string(kMinImageBytes) +
                                " bytes, not " + std::to_string(budget));
  }
  auto fits = [&](std::int64_t pixels) { return blockSizeFor(pixels, 0) <= budget; };
  ImagePlan plan;
  if (fits(static_cast<std::int64_t>(maxWidth) * maxHeight)) {
    plan.width = maxWidth;
    plan.height = maxHeight;
  } else if (fits(maxWidth)) {
    plan.width = maxWidth;
    plan.height = static_cast<int>(
        largestFitting(1, maxHeight - 1, [&](std::int64_t h) { return fits(maxWidth * h); }));
  } else {
    plan.width = static_cast<int>(largestFitting(1, maxWidth - 1, fits));
    plan.height = 1;
  }
  // Width high byte 0x21 and height low byte 0xFE sit side by side in the descriptor.
  if ((plan.width >> 8) == 0x21 && (plan.height & 0xFF) == 0xFE) --plan.height;

  const std::int64_t pixels = static_cast<std::int64_t>(plan.width) * plan.height;
  const std::int64_t left = budget - blockSizeFor(pixels, 0);
  std::int64_t clears = std::max<std::int64_t>(0, left * 2040 / 2304 - 2);
  while (blockSizeFor(pixels, clears + 1) <= budget) ++clears;
  while (clears > 0 && blockSizeFor(pixels, clears) > budget) --clears;
  plan.extraClears = clears;
  plan.dataBytes = dataBytesFor(pixels, clears);
  plan.blocks = budget - 12 - plan.dataBytes;
  if (plan.blocks < minBlocks(plan.dataBytes) || plan.blocks > plan.dataBytes) {
    throw std::logic_error("image plan does not fill its budget");
  }
  return plan;
}

void writeImage(const ImagePlan& plan, const ByteSink& sink) {
  const Tile& t = tile();
  Bytes head{0x2C, 0, 0, 0, 0};
  putWord(head, plan.width);
  putWord(head, plan.height);
  head.push_back(0x00);  // no local colour table, not interlaced
  head.push_back(0x08);  // minimum code size
  sink(head);

  const std::int64_t pixels = static_cast<std::int64_t>(plan.width) * plan.height;
  const std::int64_t periods = pixels / kLiteralsPerClear;
  std::int64_t tiles = periods / kPeriodsPerTile;
  // What follows the tiles needs at least one byte per sub-block.
  while (tiles > 0 && plan.blocks - tiles * kTileBlocks > plan.dataBytes - tiles * kTileStreamBytes)
    --tiles;
  for (std::int64_t done = 0; done < tiles;) {
    const std::int64_t n = std::min(kTilesPerRun, tiles - done);
    sink(std::span<const std::uint8_t>(t.run.data(), static_cast<std::size_t>(n * kTileBytes)));
    done += n;
  }

  // The rest: the periods after the tiles (the tile's own literals, so the bytes match
  // the tile's), the last short period, the padding clears and the end code.
  const std::int64_t restPeriods = periods - tiles * kPeriodsPerTile;
  std::vector<std::uint16_t> codes;
  const std::int64_t wholeTiles = restPeriods / kPeriodsPerTile;
  for (std::int64_t i = 0; i < wholeTiles; ++i) {
    const auto more = periodCodes(t.literals, kPeriodsPerTile);
    codes.insert(codes.end(), more.begin(), more.end());
  }
  const auto more = periodCodes(t.literals, restPeriods % kPeriodsPerTile);
  codes.insert(codes.end(), more.begin(), more.end());
  const std::int64_t shortPeriod = pixels % kLiteralsPerClear;
  if (shortPeriod > 0) {
    codes.push_back(kClear);
    const auto first = t.literals.begin() + (restPeriods % kPeriodsPerTile) * kLiteralsPerClear;
    codes.insert(codes.end(), first, first + shortPeriod);
  }
  codes.insert(codes.end(), static_cast<std::size_t>(plan.extraClears), kClear);
  codes.push_back(kEnd);

  const std::int64_t restBytes = plan.dataBytes - tiles * kTileStreamBytes;
  Bytes rest = framedWithoutPairs(codes, blockSizes(restBytes, plan.blocks - tiles * kTileBlocks));
  if (static_cast<std::int64_t>(rest.size()) != restBytes + plan.blocks - tiles * kTileBlocks) {
    throw std::logic_error("image data of the wrong length");
  }
  rest.push_back(0x00);  // block terminator
  sink(rest);
}

}  // namespace gifscrib::gifgen
