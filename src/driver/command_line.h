// The command line as the program reads it. The host's words are rebuilt into a DOS
// command tail and split again at blanks and control bytes, except for the words that are
// host paths: those stay whole, one argument each, at their place among the others.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gifscrib {

struct CommandLine {
  std::vector<std::string> args;
  std::vector<bool> hostPaths;  // one per argument: whether it is a host path
};

// Answers whether a word names an existing regular file or directory of the host.
using EntryCheck = std::function<bool(std::string_view)>;

// Whether a word is a host path: it holds "/" or a byte at or below 0x20 (which the DOS
// split would cut it at), it is no switch group the program takes ("/b", "/v2", "/a"),
// and it names an existing entry as written.
bool isHostPathWord(std::string_view word, const EntryCheck& namesEntry);

// The arguments of the host's words (without the program name), host paths recognised
// through namesEntry (namesHostEntry on the real host).
CommandLine readCommandWords(const std::vector<std::string>& words, const EntryCheck& namesEntry);
CommandLine readCommandWords(const std::vector<std::string>& words);

// The DOS arguments of the words with no host path recognised: the words joined with
// single blanks into a command tail and split again at bytes 0x20 and below.
std::vector<std::string> dosArguments(const std::vector<std::string>& words);

}  // namespace gifscrib
