#include "platform/command_tail.h"

namespace gifscrib {
namespace {

bool isSplitByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The quoted name that starts at tail[at] (a quote), or an empty view when there is none:
// its closing quote must end a word, and what lies between must hold a split byte and
// name an entry.
std::string_view quotedNameAt(std::string_view tail, std::size_t at,
                              const std::function<bool(std::string_view)>& namesEntry) {
  for (std::size_t close = tail.find('"', at + 1); close != std::string_view::npos;
       close = tail.find('"', close + 1)) {
    if (close + 1 < tail.size() && !isSplitByte(tail[close + 1])) continue;
    const std::string_view name = tail.substr(at + 1, close - at - 1);
    bool blank = false;
    for (char c : name) blank = blank || isSplitByte(c);
    if (blank && namesEntry(name)) return tail.substr(at, close - at + 1);
  }
  return {};
}

}  // namespace

std::vector<std::string> splitCommandTail(std::string_view tail,
                                          const std::function<bool(std::string_view)>& namesEntry) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < tail.size()) {
    while (at < tail.size() && isSplitByte(tail[at])) ++at;
    if (at == tail.size()) break;
    if (tail[at] == '"') {
      if (const std::string_view quoted = quotedNameAt(tail, at, namesEntry); !quoted.empty()) {
        words.emplace_back(quoted.substr(1, quoted.size() - 2));
        at += quoted.size();
        continue;
      }
    }
    const std::size_t start = at;
    while (at < tail.size() && !isSplitByte(tail[at])) ++at;
    words.emplace_back(tail.substr(start, at - start));
  }
  return words;
}

}  // namespace gifscrib
