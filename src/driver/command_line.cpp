#include "driver/command_line.h"

#include "driver/switches.h"
#include "platform/file_names.h"

namespace gifscrib {
namespace {

bool isSplitByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Appends the DOS arguments of one word. Joining the words with blanks and splitting the
// tail gives the same arguments as splitting each word on its own.
void splitInto(std::string_view word, CommandLine& line) {
  std::string piece;
  for (char c : word) {
    if (isSplitByte(c)) {
      if (!piece.empty()) {
        line.args.push_back(std::move(piece));
        line.hostPaths.push_back(false);
      }
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) {
    line.args.push_back(std::move(piece));
    line.hostPaths.push_back(false);
  }
}

}  // namespace

bool isHostPathWord(std::string_view word, const EntryCheck& namesEntry) {
  bool candidate = false;
  for (char c : word) candidate = candidate || c == '/' || isSplitByte(c);
  return candidate && !isSwitchGroup(word) && namesEntry(word);
}

CommandLine readCommandWords(const std::vector<std::string>& words, const EntryCheck& namesEntry) {
  CommandLine line;
  for (const std::string& word : words) {
    if (isHostPathWord(word, namesEntry)) {
      line.args.push_back(word);
      line.hostPaths.push_back(true);
    } else {
      splitInto(word, line);
    }
  }
  return line;
}

CommandLine readCommandWords(const std::vector<std::string>& words) {
  return readCommandWords(words, namesHostEntry);
}

std::vector<std::string> dosArguments(const std::vector<std::string>& words) {
  return readCommandWords(words, [](std::string_view) { return false; }).args;
}

}  // namespace gifscrib
