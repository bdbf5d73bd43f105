// The shared corpus of real-world GIF files: beside the repository or, in a work tree,
// beside the directory of work trees. Tests that use it skip when it is not there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gifscrib::test {

// The corpus directory; empty when it is not there.
std::string corpusDir();

// The bytes of one corpus file; nullopt when it is not there.
std::optional<std::vector<std::uint8_t>> corpusFile(const std::string& name);

}  // namespace gifscrib::test
