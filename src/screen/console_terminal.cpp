#include "screen/console_terminal.h"

#include <algorithm>

namespace gifscrib {

std::unique_ptr<TerminalConsole> TerminalConsole::open() {
  std::unique_ptr<TerminalDevice> device = TerminalDevice::open();
  if (!device) return nullptr;
  std::string stray;
  const std::optional<TerminalPosition> start = device->askCursorPosition(stray);
  const int columns = device->columns();
  const int rows = device->rows();
  return std::make_unique<TerminalConsole>(std::move(device), columns, rows, start, stray);
}

namespace {

// Where the terminal's cursor stands, within the window; column and row 0 when the
// terminal did not tell.
TerminalPosition knownStart(std::optional<TerminalPosition> start, int columns, int rows) {
  if (!start) return TerminalPosition{0, 0};
  return TerminalPosition{std::clamp(start->column, 1, columns), std::clamp(start->row, 1, rows)};
}

}  // namespace

TerminalConsole::TerminalConsole(std::unique_ptr<TerminalPort> port, int columns, int rows,
                                 std::optional<TerminalPosition> start, std::string_view strayBytes)
    : Console(columns, rows),
      port_(std::move(port)),
      renderer_(columns, rows, knownStart(start, columns, rows).column,
                knownStart(start, columns, rows).row, cursorShape()),
      inputBytes_(strayBytes.begin(), strayBytes.end()) {
  lastUpdate_ = port_->milliseconds();
  // Without an answer the console starts on the bottom row, as after a scroll.
  const TerminalPosition at = knownStart(start, columns, rows);
  setCursor(start ? at.column : 1, start ? at.row : rows);
}

TerminalConsole::~TerminalConsole() { giveBack(); }

void TerminalConsole::changed() {
  dirty_ = true;
  if (port_->milliseconds() - lastUpdate_ >= kUpdateIntervalMs) present();
}

void TerminalConsole::present() {
  if (!dirty_ || givenBack_) return;
  renderer_.render(*this, out_);
  send();
  dirty_ = false;
  lastUpdate_ = port_->milliseconds();
}

void TerminalConsole::send() {
  if (!out_.empty()) {
    port_->write(out_);
    out_.clear();
  }
  std::string giveBack = renderer_.giveBackSequence();
  if (giveBack != giveBack_) {
    port_->setGiveBackSequence(giveBack);
    giveBack_ = std::move(giveBack);
  }
}

void TerminalConsole::enterAlternateScreen() {
  if (givenBack_) return;
  dirty_ = true;
  present();
  renderer_.enterAlternateScreen(out_);
  send();
  dirty_ = true;  // the alternate screen starts blank; the cells are painted next time
}

void TerminalConsole::leaveAlternateScreen() {
  if (givenBack_) return;
  renderer_.leaveAlternateScreen(cells(), out_);
  send();
  dirty_ = true;
}

void TerminalConsole::giveBack() {
  if (givenBack_) return;
  takeTerminalEvents();  // a stop or a window change since the last key poll
  dirty_ = true;
  present();
  givenBack_ = true;
  port_->write(renderer_.giveBackSequence());
  port_->setGiveBackSequence({});
  port_->restore();
}

void TerminalConsole::decodePending(InputPause pause) {
  while (!inputBytes_.empty()) {
    const DecodedKey key = decodeKey(inputBytes_, pause);
    if (key.status == DecodedKey::Status::needMore) return;
    inputBytes_.erase(inputBytes_.begin(),
                      inputBytes_.begin() + static_cast<std::ptrdiff_t>(key.consumed));
    if (key.codeCount == 1 && key.codes[0] == kKeyCtrlZ) {
      suspend();  // as a terminal's own Ctrl-Z would: no key for the program
      continue;
    }
    codes_.insert(codes_.end(), key.codes, key.codes + key.codeCount);
  }
}

void TerminalConsole::suspend() {
  if (givenBack_) return;
  dirty_ = true;
  present();  // the give-back sequence matches the screen
  port_->suspend();
  takeTerminalEvents();
}

void TerminalConsole::takeTerminalEvents() {
  if (givenBack_) return;
  const TerminalEvents events = port_->takeEvents();
  if (events.resumed) renderer_.resumed();
  if (events.size) {
    // The window may have had other sizes in between, which the terminal followed with
    // its own screen: it is painted whole even when the size is the same as before.
    if (events.size->columns == columns() && events.size->rows == rows()) {
      renderer_.resize(columns(), rows());
    } else {
      resize(events.size->columns, events.size->rows);
    }
  }
  if (events.resumed || events.size) {
    dirty_ = true;
    present();
  }
}

bool TerminalConsole::keyWaiting() {
  takeTerminalEvents();
  decodePending(InputPause::mayFollow);
  if (!codes_.empty() || !inputBytes_.empty()) return true;
  if (inputEnded_) return false;
  const long long now = port_->milliseconds();
  if (dirty_ && now - lastUpdate_ >= kUpdateIntervalMs) present();
  if (now - lastQuietPoll_ < kQuietPollMs) return false;
  if (port_->inputWaiting()) return true;
  lastQuietPoll_ = now;
  return false;
}

int TerminalConsole::readKey() {
  while (codes_.empty()) {
    decodePending(InputPause::mayFollow);
    if (!codes_.empty()) break;
    if (inputEnded_) {
      if (inputBytes_.empty()) return kKeyEscape;  // as at the end of scripted keys
      decodePending(InputPause::idle);
      continue;
    }
    // Bytes of one key follow each other closely; a wait for a new key shows the screen.
    const bool keyStarted = !inputBytes_.empty();
    if (!keyStarted) present();
    const int byte = port_->readByte(keyStarted ? kKeyByteWaitMs : -1);
    if (byte == kInputEvent) {
      takeTerminalEvents();
    } else if (byte == kInputNotReady) {
      decodePending(InputPause::idle);
    } else if (byte == kInputEnded) {
      inputEnded_ = true;
    } else {
      inputBytes_.push_back(static_cast<std::uint8_t>(byte));
    }
  }
  const int code = codes_.front();
  codes_.pop_front();
  return code;
}

}  // namespace gifscrib
