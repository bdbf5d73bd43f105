#include "support/corpus.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace gifscrib::test {
namespace {

const std::string kPlaces[] = {std::string(GIFSCRIB_SHARED_DIR) + "/gif-corpus",
                               std::string(GIFSCRIB_SOURCE_DIR) + "/../../shared/gif-corpus"};

}  // namespace

std::string corpusDir() {
  for (const std::string& dir : kPlaces) {
    if (std::filesystem::is_directory(dir)) return dir;
  }
  return {};
}

std::optional<std::vector<std::uint8_t>> corpusFile(const std::string& name) {
  for (const std::string& dir : kPlaces) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in) continue;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
  }
  return std::nullopt;
}

}  // namespace gifscrib::test
