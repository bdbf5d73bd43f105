/*
 * Builds a GIF as an ordered list of pieces, each holding its finished bytes, its kind and, for
 * some kinds, its data. The building methods append through add and return the object, so calls
 * chain in file order. The reading methods walk that list without changing it, so one object can
 * give both the file before a change and the file expected after it.
 */
#include "support/gif_pieces.h"

#include <algorithm>

namespace gifscrib::test {

GifPieces& GifPieces::add(PieceKind kind, Bytes bytes, std::string data) {
  pieces_.push_back({kind, std::move(bytes), std::move(data)});
  return *this;
}

GifPieces& GifPieces::screen() {
  return add(PieceKind::screen, GifBuilder().paletteHeader().bytes());
}

// Codes are 3 bits wide, lowest bits first: clear 4, the colour, end 5. Colour 1 gives 4 + (1 <<
// 3) + (5 << 6) = 0x14C, stored as 4C 01; colour 0 gives 0x144, stored as 44 01. Any colour but 0
// is written as 1.
GifPieces& GifPieces::image(std::uint8_t colour) {
  // A 1x1 image of one colour of the global table: clear code, the colour, end code.
  const std::uint8_t code = colour == 0 ? 0x44 : 0x4C;
  return add(PieceKind::image,
             Bytes{0x2C, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, code, 0x01, 0x00});
}

GifPieces& GifPieces::comment(const std::string& data) {
  return add(PieceKind::comment, commentExtension(data), data);
}

// The data is the blocks joined, so comments() gives the same text however it was split.
GifPieces& GifPieces::commentBlocks(const std::vector<std::string>& blocks) {
  std::string data;
  for (const std::string& b : blocks) data += b;
  return add(PieceKind::comment, GifBuilder().commentBlocks(blocks).bytes(), data);
}

GifPieces& GifPieces::emptyComment() {
  return add(PieceKind::comment, Bytes{0x21, 0xFE, 0x00, 0x00});
}

// One zero byte shorter than emptyComment, and of its own kind, so comments() passes over it.
GifPieces& GifPieces::bareComment() { return add(PieceKind::bareComment, Bytes{0x21, 0xFE, 0x00}); }

// The identifier's length goes into one byte. Data is cut at 255: the 300 bytes from icc() become
// sub-blocks of 255 and 45. Empty data leaves just the closing zero.
GifPieces& GifPieces::application(const std::string& id, const Bytes& data) {
  Bytes b = {0x21, 0xFF, static_cast<std::uint8_t>(id.size())};
  b.insert(b.end(), id.begin(), id.end());
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), data.begin() + static_cast<long>(at),
             data.begin() + static_cast<long>(at + n));
  }
  b.push_back(0x00);
  return add(PieceKind::application, b, id);
}

GifPieces& GifPieces::netscapeLoop() { return application("NETSCAPE2.0", Bytes{0x01, 0x00, 0x00}); }

GifPieces& GifPieces::xmp(const std::string& packet) {
  // XMP's sub-blocks are the packet's own bytes, then the "magic trailer" of 258 bytes.
  Bytes data(packet.begin(), packet.end());
  data.push_back(0x01);
  // A reader that skips sub-blocks takes packet bytes for lengths and lands somewhere in this
  // falling run. There a byte v skips v bytes, which ends on the zero appended after the run: from
  // 02 it passes 01 and 00 and stops at that last zero.
  for (int v = 0xFF; v >= 0; --v) data.push_back(static_cast<std::uint8_t>(v));
  Bytes b = {0x21, 0xFF, 0x0B};
  const std::string id = "XMP DataXMP";
  b.insert(b.end(), id.begin(), id.end());
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0x00);
  return add(PieceKind::application, b, id);
}

GifPieces& GifPieces::icc() { return application("ICCRGBG1012", Bytes(300, 0x42)); }

GifPieces& GifPieces::graphicControl(std::uint8_t delay) {
  return add(PieceKind::graphicControl, Bytes{0x21, 0xF9, 0x04, 0x04, delay, 0x00, 0x00, 0x00});
}

// The text is a single sub-block, so its length has to fit in one byte.
GifPieces& GifPieces::plainText(const std::string& text) {
  Bytes b = {0x21, 0x01, 0x0C, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0};
  b.push_back(static_cast<std::uint8_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0x00);
  return add(PieceKind::plainText, b);
}

GifPieces& GifPieces::padding(std::size_t count) {
  return add(PieceKind::padding, Bytes(count, 0x00));
}

GifPieces& GifPieces::trailer() { return add(PieceKind::trailer, Bytes{0x3B}); }

GifPieces& GifPieces::behindTrailer(const Bytes& bytes) {
  return add(PieceKind::behindTrailer, bytes, std::string(bytes.begin(), bytes.end()));
}

GifPieces& GifPieces::behindTrailer(const std::string& bytes) {
  return behindTrailer(Bytes(bytes.begin(), bytes.end()));
}

Bytes GifPieces::bytes() const {
  return without([](const Piece&, std::size_t) { return false; });
}

// The index is the piece's place in the order of adding, which lets a test drop one of several
// like pieces.
Bytes GifPieces::without(const std::function<bool(const Piece&, std::size_t)>& drop) const {
  Bytes out;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    if (!drop(pieces_[i], i))
      out.insert(out.end(), pieces_[i].bytes.begin(), pieces_[i].bytes.end());
  }
  return out;
}

Bytes GifPieces::withCommentsAdded(const std::vector<std::string>& data) const {
  Bytes added;
  for (const std::string& d : data) {
    const Bytes c = commentExtension(d);
    added.insert(added.end(), c.begin(), c.end());
  }
  Bytes out;
  // Keeps a second trailer piece from getting the comments again. The kind is tested, not the
  // bytes, so a 0x3B inside other pieces does not count.
  bool placed = false;
  for (const Piece& p : pieces_) {
    if (p.kind == PieceKind::trailer && !placed) {
      out.insert(out.end(), added.begin(), added.end());
      placed = true;
    }
    out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  }
  if (!placed) {
    out.insert(out.end(), added.begin(), added.end());
    out.push_back(0x3B);
  }
  return out;
}

std::vector<std::string> GifPieces::comments() const {
  std::vector<std::string> out;
  for (const Piece& p : pieces_) {
    if (p.kind == PieceKind::comment) out.push_back(p.data);
  }
  return out;
}

Bytes commentExtension(const std::string& data) {
  // The loop below would not run for empty data and would leave 21 FE 00, the bytes of
  // bareComment.
  if (data.empty()) return Bytes{0x21, 0xFE, 0x00, 0x00};
  Bytes b = {0x21, 0xFE};
  // For 300 bytes this writes FF and 255 bytes, then 2D and 45 bytes; with introducer and closing
  // zero the extension is 305 bytes long.
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), data.begin() + static_cast<long>(at),
             data.begin() + static_cast<long>(at + n));
  }
  b.push_back(0x00);
  return b;
}

}  // namespace gifscrib::test
