#include "image_data.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gifscrib::gifgen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Minimum code size 8: codes are 9 bits wide; 256 clears the table, 257 ends the data.
// After a clear at most 247 literals follow, so the table never reaches 512 entries and
// the width never changes. 248 codes of 9 bits are exactly 279 bytes, and 85 such
// periods fill exactly 93 sub-blocks of 255 bytes (254 periods fill 279 sub-blocks of
// 254): a tile that can stand next to any other.
constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr std::int64_t kLiteralsPerClear = 247;
constexpr std::int64_t kPeriodBytes = 279;

struct TileShape {
  std::int64_t periods;
  std::int64_t blocks;
  int blockSize;
  std::int64_t streamBytes() const { return periods * kPeriodBytes; }
  std::int64_t bytes() const { return blocks * (blockSize + 1); }
};

TileShape tileShape(int subBlockSize) {
  if (subBlockSize == 255) return {85, 93, 255};
  if (subBlockSize == 254) return {254, 279, 254};
  throw std::invalid_argument("sub-blocks hold 254 or 255 bytes, not " +
                              std::to_string(subBlockSize));
}

constexpr std::int64_t kRunBytes = 4 << 20;  // about this much handed over per write

std::int64_t codeCount(std::int64_t pixels, std::int64_t extraClears) {
  return pixels + (pixels + kLiteralsPerClear - 1) / kLiteralsPerClear + extraClears + 1;
}

std::int64_t dataBytesFor(std::int64_t pixels, std::int64_t extraClears) {
  return (9 * codeCount(pixels, extraClears) + 7) / 8;
}

// With sub-blocks of 255, none holds 254 bytes: a size byte 0xFE behind a data byte 0x21
// would look like a comment introducer. With 254 that is what happens.
std::int64_t minBlocks(std::int64_t dataBytes, int blockSize) {
  if (blockSize == 254) return (dataBytes + 253) / 254;
  return (dataBytes + 254) / 255 + (dataBytes % 255 == 254 ? 1 : 0);
}

std::int64_t blockSizeFor(std::int64_t pixels, std::int64_t extraClears, int blockSize) {
  const std::int64_t d = dataBytesFor(pixels, extraClears);
  return 12 + d + minBlocks(d, blockSize);
}

// count sub-block sizes summing to bytes: full blocks first, the shorter ones last.
std::vector<int> blockSizes(std::int64_t bytes, std::int64_t count, int blockSize) {
  std::vector<int> sizes;
  sizes.reserve(static_cast<std::size_t>(count));
  const bool avoid254 = blockSize == 255;
  for (std::int64_t left = count; left > 0; --left) {
    std::int64_t size = std::min<std::int64_t>(blockSize, bytes - (left - 1));
    if (avoid254 && size == 254 && left > 1) size = 253;
    if (size < 1 || (avoid254 && size == 254)) throw std::logic_error("no sub-block layout");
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
// literal under the 0xFE, or under the 0x21 when the 0xFE is a size byte (any literal is
// valid after a clear), and tries again.
Bytes framedWithoutPairs(std::vector<std::uint16_t>& codes, const std::vector<int>& sizes) {
  for (;;) {
    const Framed f = frame(pack(codes), sizes);
    const auto pair =
        std::adjacent_find(f.bytes.begin(), f.bytes.end(),
                           [](std::uint8_t a, std::uint8_t b) { return a == 0x21 && b == 0xFE; });
    if (pair == f.bytes.end()) return f.bytes;
    const auto at = static_cast<std::size_t>(pair - f.bytes.begin());
    std::int64_t streamAt = f.streamIndex[at + 1];
    if (streamAt < 0) streamAt = f.streamIndex[at];
    if (streamAt < 0) throw std::logic_error("size bytes 0x21 0xFE");
    bool changed = false;
    for (std::int64_t bit = streamAt * 8; bit < streamAt * 8 + 8 && !changed; ++bit) {
      std::uint16_t& code = codes[static_cast<std::size_t>(bit / 9)];
      const int bitInCode = static_cast<int>(bit % 9);
      if (code < 256 && bitInCode < 8) {
        code ^= static_cast<std::uint16_t>(1u << bitInCode);
        changed = true;
      }
    }
    if (!changed) throw std::logic_error("no literal under a pair");
  }
}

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

std::vector<std::uint16_t> randomLiterals(std::int64_t count, std::uint64_t seed) {
  std::vector<std::uint16_t> literals;
  literals.reserve(static_cast<std::size_t>(count));
  std::uint64_t state = seed;
  for (std::int64_t i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    literals.push_back(static_cast<std::uint16_t>(state >> 56));
  }
  return literals;
}

struct Tile {
  std::vector<std::uint16_t> literals;  // the tile's periods of kLiteralsPerClear
  Bytes bytes;                          // framed: size bytes and data
  int pairs = 0;                        // 0x21 0xFE pairs in bytes
  int passing = 0;                      // of them, those that pass the old test
};

// Counts the tile's pairs; false when one of them is not decided within the tile, or the
// tile ends in 0x21 (a pair with the next tile's first byte).
bool countPairs(Tile& t) {
  if (t.bytes.back() == 0x21) return false;
  for (std::size_t i = 0; i + 1 < t.bytes.size(); ++i) {
    if (t.bytes[i] != 0x21 || t.bytes[i + 1] != 0xFE) continue;
    const std::optional<bool> passes = pairPassesTheOldTest(t.bytes, i);
    if (!passes) return false;
    ++t.pairs;
    t.passing += *passes ? 1 : 0;
  }
  return true;
}

// The tiles images are made of. Without chance pairs one tile, repaired of its pairs.
// With them, a few dozen tiles as their random literals came, each of whose pairs is
// decided within it, and one whose pair passes the old test; tileAt picks among them.
class Tiles {
 public:
  explicit Tiles(const ImageData& data) : shape_(tileShape(data.subBlockSize)) {
    const std::vector<int> sizes =
        blockSizes(shape_.streamBytes(), shape_.blocks, shape_.blockSize);
    const std::int64_t literalCount = shape_.periods * kLiteralsPerClear;
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    if (!data.chancePairs) {
      Tile t;
      t.literals = randomLiterals(literalCount, seed);
      std::vector<std::uint16_t> codes = periodCodes(t.literals, shape_.periods);
      t.bytes = framedWithoutPairs(codes, sizes);
      // Keep the repaired literals, so that streams built from them match the tile.
      for (std::int64_t p = 0; p < shape_.periods; ++p) {
        std::copy_n(codes.begin() + p * (kLiteralsPerClear + 1) + 1, kLiteralsPerClear,
                    t.literals.begin() + p * kLiteralsPerClear);
      }
      plain_.push_back(std::move(t));
      return;
    }
    // LZW data of 9-bit codes holds fewer pairs than real data (a 0xFE fits only where no
    // code's top bit falls), so the tiles are chosen to hold the real rate on average.
    const double target = (data.subBlockSize == 254 ? kPairsPerMiB254 : kPairsPerMiB) *
                          static_cast<double>(shape_.bytes()) / static_cast<double>(1 << 20);
    int pairs = 0;
    while (plain_.size() < kPlainTiles || passing_.bytes.empty()) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      Tile t;
      t.literals = randomLiterals(literalCount, seed);
      t.bytes = frame(pack(periodCodes(t.literals, shape_.periods)), sizes).bytes;
      if (!countPairs(t)) continue;
      const double mean = plain_.empty() ? 0 : pairs / static_cast<double>(plain_.size());
      const bool towardTarget = mean < target ? t.pairs >= target : t.pairs <= target;
      if (t.passing == 0 && plain_.size() < kPlainTiles && towardTarget) {
        pairs += t.pairs;
        plain_.push_back(std::move(t));
      } else if (t.passing == 1 && t.pairs == 1 && passing_.bytes.empty()) {
        passing_ = std::move(t);
      }
    }
    // One passing pair among about 125 pairs (0.8 %).
    const double pairsPerTile = static_cast<double>(pairs) / static_cast<double>(plain_.size());
    passingEvery_ = std::max<std::int64_t>(2, static_cast<std::int64_t>(125.0 / pairsPerTile));
  }
  const TileShape& shape() const { return shape_; }
  const Tile& tileAt(std::int64_t index) const {
    if (passingEvery_ > 0 && index % passingEvery_ == passingEvery_ / 2) return passing_;
    const auto mixed = static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ull;
    return plain_[static_cast<std::size_t>((mixed >> 32) % plain_.size())];
  }
  // The literals the rest of an image after its tiles is made of.
  const std::vector<std::uint16_t>& literals() const { return plain_.front().literals; }

 private:
  static constexpr std::size_t kPlainTiles = 48;
  static constexpr double kPairsPerMiB = 20;     // real encoders: 10 to 60
  static constexpr double kPairsPerMiB254 = 60;  // about three times as many
  TileShape shape_;
  std::vector<Tile> plain_;
  Tile passing_;
  std::int64_t passingEvery_ = 0;  // one tile in this many is the passing one
};

const Tiles& tilesFor(const ImageData& data) {
  static const Tiles clean({false, 255});
  if (!data.chancePairs) return clean;
  if (data.subBlockSize == 254) {
    static const Tiles chance254({true, 254});
    return chance254;
  }
  static const Tiles chance({true, 255});
  return chance;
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

std::optional<bool> pairPassesTheOldTest(std::span<const std::uint8_t> bytes, std::size_t at) {
  const std::size_t n = bytes.size();
  std::size_t p = at + 2;  // the first size byte
  if (p >= n) return std::nullopt;
  if (bytes[p] == 0) {
    if (p + 2 >= n) return std::nullopt;
    return bytes[p + 1] == 0;  // the empty form 21 FE 00 00, and a byte after it
  }
  for (;;) {
    const std::size_t size = bytes[p];
    if (p + size + 1 >= n) return std::nullopt;
    for (std::size_t k = 1; k < size; ++k) {
      if (bytes[p + k] == 0) return false;
    }
    p += size + 1;
    if (bytes[p] == 0) return p + 1 < n ? std::optional<bool>(true) : std::nullopt;
  }
}

void checkImageData(const ImageData& data) {
  tileShape(data.subBlockSize);
  if (data.subBlockSize == 254 && !data.chancePairs) {
    throw std::invalid_argument("sub-blocks of 254 bytes come only with chance pairs");
  }
}

std::int64_t imageBytes(int width, int height, const ImageData& data) {
  return blockSizeFor(static_cast<std::int64_t>(width) * height, 0,
                      tileShape(data.subBlockSize).blockSize);
}

ImagePlan planImage(std::int64_t budget, int maxWidth, int maxHeight, const ImageData& data) {
  if (budget < kMinImageBytes) {
    throw std::invalid_argument("an image needs at least " + std::to_string(kMinImageBytes) +
                                " bytes, not " + std::to_string(budget));
  }
  checkImageData(data);
  const int blockSize = data.subBlockSize;
  auto fits = [&](std::int64_t pixels) { return blockSizeFor(pixels, 0, blockSize) <= budget; };
  ImagePlan plan;
  plan.subBlockSize = blockSize;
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
  const std::int64_t left = budget - blockSizeFor(pixels, 0, blockSize);
  std::int64_t clears = std::max<std::int64_t>(0, left * 2040 / 2304 - 2);
  while (blockSizeFor(pixels, clears + 1, blockSize) <= budget) ++clears;
  while (clears > 0 && blockSizeFor(pixels, clears, blockSize) > budget) --clears;
  plan.extraClears = clears;
  plan.dataBytes = dataBytesFor(pixels, clears);
  plan.blocks = budget - 12 - plan.dataBytes;
  if (plan.blocks < minBlocks(plan.dataBytes, blockSize) || plan.blocks > plan.dataBytes) {
    throw std::logic_error("image plan does not fill its budget");
  }
  return plan;
}

ChancePairs writeImage(const ImagePlan& plan, const ByteSink& sink, const ImageData& data,
                       std::int64_t* tileIndex) {
  if (plan.subBlockSize != data.subBlockSize) {
    throw std::invalid_argument("the image was planned for other sub-blocks");
  }
  const Tiles& tiles = tilesFor(data);
  const TileShape& shape = tiles.shape();
  std::int64_t firstTile = tileIndex != nullptr ? *tileIndex : 0;
  Bytes head{0x2C, 0, 0, 0, 0};
  putWord(head, plan.width);
  putWord(head, plan.height);
  head.push_back(0x00);  // no local colour table, not interlaced
  head.push_back(0x08);  // minimum code size
  sink(head);

  const std::int64_t pixels = static_cast<std::int64_t>(plan.width) * plan.height;
  const std::int64_t periods = pixels / kLiteralsPerClear;
  std::int64_t tileCount = periods / shape.periods;
  // What follows the tiles needs at least one byte per sub-block.
  while (tileCount > 0 &&
         plan.blocks - tileCount * shape.blocks > plan.dataBytes - tileCount * shape.streamBytes())
    --tileCount;
  ChancePairs pairs;
  Bytes run;
  run.reserve(static_cast<std::size_t>(kRunBytes + shape.bytes()));
  for (std::int64_t i = 0; i < tileCount; ++i) {
    const Tile& tile = tiles.tileAt(firstTile + i);
    pairs.pairs += tile.pairs;
    pairs.passing += tile.passing;
    run.insert(run.end(), tile.bytes.begin(), tile.bytes.end());
    if (static_cast<std::int64_t>(run.size()) >= kRunBytes || i + 1 == tileCount) {
      sink(run);
      run.clear();
    }
  }
  if (tileIndex != nullptr) *tileIndex = firstTile + tileCount;

  // The rest: the periods after the tiles (the first tile's own literals, so that without
  // chance pairs the bytes match the tile's), the last short period, the padding clears and
  // the end code. It holds no pair.
  const std::vector<std::uint16_t>& literals = tiles.literals();
  const std::int64_t restPeriods = periods - tileCount * shape.periods;
  std::vector<std::uint16_t> codes;
  const std::int64_t wholeTiles = restPeriods / shape.periods;
  for (std::int64_t i = 0; i < wholeTiles; ++i) {
    const auto more = periodCodes(literals, shape.periods);
    codes.insert(codes.end(), more.begin(), more.end());
  }
  const auto more = periodCodes(literals, restPeriods % shape.periods);
  codes.insert(codes.end(), more.begin(), more.end());
  const std::int64_t shortPeriod = pixels % kLiteralsPerClear;
  if (shortPeriod > 0) {
    codes.push_back(kClear);
    const auto first = literals.begin() + (restPeriods % shape.periods) * kLiteralsPerClear;
    codes.insert(codes.end(), first, first + shortPeriod);
  }
  codes.insert(codes.end(), static_cast<std::size_t>(plan.extraClears), kClear);
  codes.push_back(kEnd);

  const std::int64_t restBytes = plan.dataBytes - tileCount * shape.streamBytes();
  const std::int64_t restBlocks = plan.blocks - tileCount * shape.blocks;
  Bytes rest = framedWithoutPairs(codes, blockSizes(restBytes, restBlocks, shape.blockSize));
  if (static_cast<std::int64_t>(rest.size()) != restBytes + restBlocks) {
    throw std::logic_error("image data of the wrong length");
  }
  rest.push_back(0x00);  // block terminator
  sink(rest);
  return pairs;
}

}  // namespace gifscrib::gifgen
