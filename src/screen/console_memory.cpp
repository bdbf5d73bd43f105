#include "screen/console_memory.h"

#include <vector>

#include "platform/input.h"
#include "platform/process.h"
#include "screen/key_decoder.h"
#include "screen/keys.h"

namespace gifscrib {

MemoryConsole::MemoryConsole(int columns, int rows) : Console(columns, rows) {}

void MemoryConsole::pushKeys(std::initializer_list<int> codes) {
  keys_.insert(keys_.end(), codes.begin(), codes.end());
}

void MemoryConsole::pushText(std::string_view text) {
  for (char c : text) keys_.push_back(static_cast<std::uint8_t>(c));
}

bool MemoryConsole::fillFromFd(bool wait) {
  if (keyFd_ < 0 || fdEnded_) return false;
  int byte = readInputByte(keyFd_, wait);
  if (byte == kInputNotReady) return false;
  if (byte == kInputEnded) {
    fdEnded_ = true;
    return false;
  }
  if (byte == 0x7F) byte = 8;
  if (byte == '\n') byte = 13;
  if (showsUnicode() && byte >= 0xC2 && byte <= 0xF4) {
    takeUtf8Key(static_cast<std::uint8_t>(byte));
  } else {
    keys_.push_back(byte);
  }
  return true;
}

// Under a UTF-8 locale the input's characters are keys as a UTF-8 terminal's are: the
// code page 437 code of the character, or kUnicodeKey plus its code point. Bytes that are
// no character stay one key each.
void MemoryConsole::takeUtf8Key(std::uint8_t lead) {
  std::vector<std::uint8_t> bytes{lead};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  while (bytes.size() < length) {
    const int next = readInputByte(keyFd_, true);
    if (next < 0) {
      fdEnded_ = next == kInputEnded;
      break;
    }
    bytes.push_back(static_cast<std::uint8_t>(next));
    if ((next & 0xC0) != 0x80) break;
  }
  const DecodedKey key = decodeKey(bytes, InputPause::idle);
  if (key.codeCount == 1 && key.consumed == bytes.size()) {
    keys_.push_back(key.codes[0]);
    return;
  }
  for (std::uint8_t b : bytes) keys_.push_back(b == 0x7F ? 8 : b == '\n' ? 13 : b);
}

bool MemoryConsole::keyWaiting() { return !keys_.empty() || fillFromFd(false); }

int MemoryConsole::readKey() {
  if (keys_.empty() && !fillFromFd(true)) return kKeyEscape;
  const int code = keys_.front();
  keys_.pop_front();
  return code;
}

void MemoryConsole::scrolledOff(std::span<const Cell> topRow) {
  scrolled_.emplace_back(topRow.begin(), topRow.end());
}

void MemoryConsole::atExit() {
  writeStandardError(transcript());  // nothing is left to report a failure to
}

std::string MemoryConsole::transcript() const {
  // Built in one string: a long run keeps tens of thousands of rows.
  std::string text;
  text.reserve((scrolled_.size() + static_cast<std::size_t>(rows())) *
               (static_cast<std::size_t>(columns()) / 2 + 1));
  std::size_t kept = 0;  // the length up to the end of the last row that is not empty
  const auto addRow = [&](std::span<const Cell> row) {
    const bool shown = appendUtf8(text, row);
    text += '\n';
    if (shown) kept = text.size();
  };
  for (const auto& row : scrolled_) addRow(row);
  for (int r = 1; r <= rows(); ++r) {
    addRow(cells().subspan(static_cast<std::size_t>((r - 1) * columns()),
                           static_cast<std::size_t>(columns())));
  }
  text.resize(kept);
  return text;
}

}  // namespace gifscrib
