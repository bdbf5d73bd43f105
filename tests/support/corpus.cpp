/*
 * Loads test GIFs whole into memory from a path built on GIFSCRIB_SOURCE_DIR.
 */
#include "support/corpus.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gifscrib::test {

std::string corpusDir() { return std::string(GIFSCRIB_SOURCE_DIR) + "/tests/data/gif-corpus"; }

std::vector<std::uint8_t> corpusFile(const std::string& name) {
  std::ifstream in(corpusDir() + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("corpus file missing: " + name);
  // Stream-buffer iterators skip no whitespace, so bytes such as 0x20 and 0x0A survive.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

}  // namespace gifscrib::test
