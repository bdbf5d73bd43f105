// Builds GIF file contents byte by byte, so a test shows exactly what is on disk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gifscrib::test {

using Bytes = std::vector<std::uint8_t>;

class GifBuilder {
 public:
  // "GIF89a" (or "GIF87a"), a 1x1 logical screen without a colour table.
  GifBuilder& header(const char* signature = "GIF89a");
  // "GIF89a", a 1x1 logical screen with a two-colour global colour table (black, white),
  // as strict readers want a GIF to have.
  GifBuilder& paletteHeader();
  // A 1x1 image: descriptor, LZW minimum code size 2, one data sub-block, terminator.
  GifBuilder& image();
  // An image whose data sub-blocks hold exactly these bytes (split at 255).
  GifBuilder& imageWithData(const Bytes& data);
  // A comment extension holding the text in sub-blocks of at most 255 bytes.
  GifBuilder& comment(const std::string& text);
  // A comment extension with these exact sub-blocks.
  GifBuilder& commentBlocks(const std::vector<std::string>& blocks);
  GifBuilder& emptyComment();  // the program's own empty form 21 FE 00 00
  GifBuilder& trailer();
  GifBuilder& raw(const Bytes& bytes);
  GifBuilder& raw(const std::string& bytes);
  GifBuilder& filler(std::size_t count, std::uint8_t byte);  // count copies of byte

  std::size_t size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace gifscrib::test
