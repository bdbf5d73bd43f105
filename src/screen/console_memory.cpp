#include "screen/console_memory.h"

#include "platform/input.h"
#include "screen/cp437.h"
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
  keys_.push_back(byte);
  return true;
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

namespace {

std::string rowToUtf8(std::span<const Cell> row) {
  std::string bytes;
  for (const Cell& c : row) bytes += static_cast<char>(c.ch);
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return cp437ToUtf8(bytes);
}

}  // namespace

std::string MemoryConsole::transcript() const {
  std::vector<std::string> lines;
  for (const auto& row : scrolled_) lines.push_back(rowToUtf8(row));
  for (int r = 1; r <= rows(); ++r) {
    lines.push_back(rowToUtf8(cells().subspan(static_cast<std::size_t>((r - 1) * columns()),
                                              static_cast<std::size_t>(columns()))));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace gifscrib
