/*
 * Appends GIF structures to one growing byte vector, in the order of the calls. Nothing checks
 * that order or adds a missing part, so a test can also build truncated or malformed files. The
 * methods return the builder itself, which lets calls be chained.
 */
#include "support/gif_builder.h"

#include <algorithm>

namespace gifscrib::test {

GifBuilder& GifBuilder::header(const char* signature) {
  raw(std::string(signature));
  raw(Bytes{0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
  return *this;
}

GifBuilder& GifBuilder::paletteHeader() {
  raw(std::string("GIF89a"));
  raw(Bytes{0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00});
  raw(Bytes{0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF});
  return *this;
}

GifBuilder& GifBuilder::image() {
  raw(Bytes{0x2C, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00, 0x00});
  raw(Bytes{0x02, 0x02, 0x44, 0x01, 0x00});
  return *this;
}

GifBuilder& GifBuilder::imageWithData(const Bytes& data) {
  raw(Bytes{0x2C, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02});
  // A sub-block's length is a single byte, so 300 bytes become blocks of 255 and 45; empty data
  // leaves just the terminator.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    bytes_.push_back(static_cast<std::uint8_t>(n));
    bytes_.insert(bytes_.end(), data.begin() + static_cast<long>(at),
                  data.begin() + static_cast<long>(at + n));
  }
  bytes_.push_back(0x00);
  return *this;
}

GifBuilder& GifBuilder::comment(const std::string& text) {
  std::vector<std::string> blocks;
  for (std::size_t at = 0; at < text.size(); at += 255) blocks.push_back(text.substr(at, 255));
  // Empty text gives 21 FE 00, one byte shorter than what emptyComment writes.
  if (blocks.empty()) {
    raw(Bytes{0x21, 0xFE, 0x00});
    return *this;
  }
  return commentBlocks(blocks);
}

GifBuilder& GifBuilder::commentBlocks(const std::vector<std::string>& blocks) {
  raw(Bytes{0x21, 0xFE});
  for (const std::string& block : blocks) {
    // The length keeps only eight bits, so a block may hold at most 255 bytes. An empty block
    // writes a length of 0, which GIF readers take as the end of the comment.
    bytes_.push_back(static_cast<std::uint8_t>(block.size()));
    raw(block);
  }
  bytes_.push_back(0x00);
  return *this;
}

GifBuilder& GifBuilder::emptyComment() { return raw(Bytes{0x21, 0xFE, 0x00, 0x00}); }

GifBuilder& GifBuilder::trailer() { return raw(Bytes{0x3B}); }

GifBuilder& GifBuilder::raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

GifBuilder& GifBuilder::raw(const std::string& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

GifBuilder& GifBuilder::filler(std::size_t count, std::uint8_t byte) {
  bytes_.insert(bytes_.end(), count, byte);
  return *this;
}

}  // namespace gifscrib::test
