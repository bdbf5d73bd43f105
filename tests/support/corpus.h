// The corpus of real-world GIF files kept with the tests (tests/data/gif-corpus).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gifscrib::test {

// The corpus directory.
std::string corpusDir();

// The bytes of one corpus file; throws when it is missing, so the test fails.
std::vector<std::uint8_t> corpusFile(const std::string& name);

}  // namespace gifscrib::test
