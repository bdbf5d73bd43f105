// The table of file layouts the machine write tests change: comments before, between and
// after frames and behind the trailer, application, plain-text and graphic-control
// extensions, binary and empty comments, many comments, damaged files.
#pragma once
#include <string>
#include <vector>

#include "support/gif_pieces.h"

namespace gifscrib::test {

struct WriteLayout {
  const char* name;
  GifPieces pieces;
  bool damaged = false;  // the blocks cannot be followed to the end
};

std::vector<WriteLayout> writeLayouts();

// Every byte value once, in order.
std::string everyByteValue();

}  // namespace gifscrib::test
