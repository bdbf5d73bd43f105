// A GIF file built as a list of pieces of known kinds (the screen, images, comments,
// application and other extensions, the trailer, what lies behind it), so that a test
// can build the file a change should leave by leaving pieces out or putting pieces in.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "support/gif_builder.h"

namespace gifscrib::test {

enum class PieceKind {
  screen,          // signature, logical screen, global colour table
  image,           // an image: descriptor, LZW data
  comment,         // a comment extension (data holds its data)
  bareComment,     // 21 FE 00 followed by a block: no comment to the searches
  application,     // an application extension (data holds its identifier)
  graphicControl,  // a graphic-control extension
  plainText,       // a plain-text extension
  padding,         // single 0x00 bytes between blocks
  trailer,
  behindTrailer,  // anything behind the trailer (data holds it)
};

struct Piece {
  PieceKind kind;
  Bytes bytes;
  std::string data;  // a comment's data, an application's identifier
};

class GifPieces {
 public:
  GifPieces& screen();  // GIF89a, 1x1, a two-colour global table
  GifPieces& image(std::uint8_t colour = 1);
  GifPieces& comment(const std::string& data);  // in sub-blocks of 255
  GifPieces& commentBlocks(const std::vector<std::string>& blocks);
  GifPieces& emptyComment();  // 21 FE 00 00
  GifPieces& bareComment();   // 21 FE 00
  GifPieces& application(const std::string& id, const Bytes& data);
  GifPieces& netscapeLoop();
  GifPieces& xmp(const std::string& packet = "<x:xmpmeta/>");
  GifPieces& icc();
  GifPieces& graphicControl(std::uint8_t delay = 10);
  GifPieces& plainText(const std::string& text = "hi");
  GifPieces& padding(std::size_t count = 1);
  GifPieces& trailer();
  GifPieces& behindTrailer(const Bytes& bytes);
  GifPieces& behindTrailer(const std::string& bytes);

  const std::vector<Piece>& pieces() const { return pieces_; }
  Bytes bytes() const;
  // The file without the pieces for which drop(piece, index) holds.
  Bytes without(const std::function<bool(const Piece&, std::size_t)>& drop) const;
  // The file with new comment extensions (as the program writes them) right before the
  // first trailer, or at the end followed by a trailer when there is none.
  Bytes withCommentsAdded(const std::vector<std::string>& data) const;
  // The data of the comments (kind comment), in file order.
  std::vector<std::string> comments() const;

 private:
  GifPieces& add(PieceKind kind, Bytes bytes, std::string data = {});
  std::vector<Piece> pieces_;
};

// The bytes of the comment extension the program writes for data.
Bytes commentExtension(const std::string& data);

}  // namespace gifscrib::test
