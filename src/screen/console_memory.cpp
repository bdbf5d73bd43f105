#include "screen/console_memory.h"

#include <algorithm>
#include <vector>

#include "base/run_end.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/terminal.h"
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
  if (keys_.empty() && !fillFromFd(true)) {
    if (!asksOnTerminal_) return kKeyEscape;
    return askAndRecord();
  }
  const int code = keys_.front();
  keys_.pop_front();
  return code;
}

// The question is the rows up to the cursor that the terminal has not been shown yet,
// those the screen still holds. Its answer is recorded after the question's last row, as a
// terminal shows what was typed.
int MemoryConsole::askAndRecord() {
  if (transcriptPlace_ == TranscriptPlace::theTerminal && !sinkGone_) {
    // The empty rows that have left the screen stand before the question there.
    pending_.append(emptyRowsWaiting_, '\n');
    emptyRowsWaiting_ = 0;
  }
  flushTranscript();
  const bool lineEnded = cursorColumn() == 1;
  const int lastRow = lineEnded ? cursorRow() - 1 : cursorRow();
  const long long first = std::max(askedUpTo_ + 1, rowsScrolled_ + 1);
  std::string question;
  for (long long r = first; r <= rowsScrolled_ + lastRow; ++r) {
    if (r > first) question += "\r\n";
    question += rowGlyphs(static_cast<int>(r - rowsScrolled_));
  }
  askedUpTo_ = rowsScrolled_ + cursorRow() - (lineEnded ? 1 : 0);
  const std::string answer = askTerminal(question + " ");
  if (answer.empty()) return kKeyEscape;
  const bool printable = answer.size() == 1 && answer[0] > ' ' && answer[0] < 0x7F;
  if (printable && lastRow >= 1) {
    const int column = static_cast<int>(rowText(lastRow).size()) + 2;
    if (column <= columns()) {
      const int atColumn = cursorColumn();
      const int atRow = cursorRow();
      placeText(column, lastRow, answer);
      setCursor(atColumn, atRow);
    }
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.data());
  const DecodedKey key = decodeKey(std::span(bytes, answer.size()), InputPause::idle);
  if (key.codeCount == 0) return kKeyEscape;
  for (int i = 1; i < key.codeCount; ++i) keys_.push_back(key.codes[i]);
  const int code = key.codes[0];
  return code == 0x7F ? kKeyBackspace : code == '\n' ? kKeyEnter : code;
}

void MemoryConsole::scrolledOff(std::span<const Cell> topRow) {
  ++rowsScrolled_;
  if (sink_) {
    addTranscriptRow(topRow, rowsScrolled_);
  } else {
    scrolled_.emplace_back(topRow.begin(), topRow.end());
  }
}

void MemoryConsole::streamTranscript(TranscriptSink sink) {
  sink_ = std::move(sink);
  lastWrite_ = std::chrono::steady_clock::now();
}

void MemoryConsole::addTranscriptRow(std::span<const Cell> row, long long absolute) {
  if (sinkGone_) return;
  // A question has shown this row on the terminal the transcript goes to.
  if (transcriptPlace_ == TranscriptPlace::theTerminal && absolute <= askedUpTo_) return;
  if (std::all_of(row.begin(), row.end(), [](const Cell& c) { return c.isBlank(); })) {
    ++emptyRowsWaiting_;
    return;
  }
  pending_.append(emptyRowsWaiting_, '\n');
  emptyRowsWaiting_ = 0;
  appendUtf8(pending_, row);
  pending_ += '\n';
}

void MemoryConsole::changed() {
  if (pending_.empty()) return;
  if (pending_.size() >= kTranscriptPieceBytes ||
      std::chrono::steady_clock::now() - lastWrite_ >=
          std::chrono::milliseconds(kTranscriptIntervalMs)) {
    writePending();
  }
}

void MemoryConsole::flushTranscript() {
  if (!pending_.empty()) writePending();
}

void MemoryConsole::writePending() {
  lastWrite_ = std::chrono::steady_clock::now();
  if (sinkGone_ || !sink_) {
    pending_.clear();
    return;
  }
  const StreamWrite result = sink_(pending_, failure_);
  pending_.clear();
  if (result != StreamWrite::written) sinkGone_ = true;
}

void MemoryConsole::atExit() {
  if (!sink_) {
    writeStandardError(transcript());  // nothing is left to report a failure to
    return;
  }
  if (ended_) return;
  ended_ = true;
  for (int r = 1; r <= rows(); ++r) {
    addTranscriptRow(cells().subspan(static_cast<std::size_t>((r - 1) * columns()),
                                     static_cast<std::size_t>(columns())),
                     rowsScrolled_ + r);
  }
  flushTranscript();
  if (!failure_.empty()) {
    writeStandardError("Runtime error " + std::to_string(kDiskWriteError) +
                       ": write standard output (" + failure_ + ")\n");
  }
}

int MemoryConsole::outputFailureCode() const { return failure_.empty() ? 0 : kDiskWriteError; }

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
