// Reading the machine interface's output in tests: one JSON object per line.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gifscrib::test {

// The records of JSON Lines output, in order; a line that is not JSON fails the parse.
inline std::vector<nlohmann::json> jsonLines(const std::string& out) {
  std::vector<nlohmann::json> list;
  for (std::size_t at = 0; at < out.size();) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    list.push_back(nlohmann::json::parse(out.substr(at, end - at)));
    at = end + 1;
  }
  return list;
}

}  // namespace gifscrib::test
