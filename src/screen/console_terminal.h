// The console on a real terminal: the cell grid is shown on /dev/tty in coalesced
// updates, keys are read from it and decoded into PC key codes, and the terminal is
// given back as it was found when the console ends.
#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal_device_posix.h"
#include "screen/console.h"
#include "screen/key_decoder.h"
#include "screen/terminal_renderer.h"

namespace gifscrib {

// Updates of the terminal are at least this far apart, except before a key wait, around
// the alternate screen and at the end.
inline constexpr int kUpdateIntervalMs = 40;
// How long the bytes of one key may be apart: a lone ESC is the Esc key after this.
inline constexpr int kKeyByteWaitMs = 100;
// A key poll that found the terminal quiet is not repeated within the same millisecond: a
// search asks after every chunk, and a poll costs as much as reading a chunk.
inline constexpr int kQuietPollMs = 1;

class TerminalConsole : public Console {
 public:
  // The controlling terminal's console, or nullptr when the process has none.
  static std::unique_ptr<TerminalConsole> open();

  // A console of columns x rows on port. start: where the terminal's cursor stands
  // (nullopt: not known, the console starts on the bottom row). strayBytes: input
  // already read from the terminal; they are the first keys.
  TerminalConsole(std::unique_ptr<TerminalPort> port, int columns, int rows,
                  std::optional<TerminalPosition> start, std::string_view strayBytes = {});
  ~TerminalConsole() override;  // giveBack()

  bool keyWaiting() override;
  int readKey() override;
  void present() override;
  void enterAlternateScreen() override;
  void leaveAlternateScreen() override;
  void atExit() override { giveBack(); }

  // Shows the last state, then hands the terminal back: main screen, default colours,
  // cursor visible at the start of a line, modes as found. Only the first call acts.
  void giveBack();

 protected:
  void bell() override { renderer_.bell(); }
  void scrolledOff(std::span<const Cell> topRow) override { renderer_.scrolledOff(topRow); }
  void changed() override;
  void cellsWritten(std::size_t first, std::size_t count) override {
    renderer_.cellsWritten(first, count);
  }
  void cellsReplaced() override { renderer_.cellsReplaced(cells()); }
  void resized() override { renderer_.resize(columns(), rows()); }

 private:
  void send();
  void decodePending(InputPause pause);
  // Acts on window changes and returns from a stop: the grid takes the new size, and the
  // terminal is painted whole.
  void takeTerminalEvents();
  void suspend();  // Ctrl-Z: the terminal given back, the program stopped, then redrawn

  std::unique_ptr<TerminalPort> port_;
  TerminalRenderer renderer_;
  std::string out_;
  std::string giveBack_;
  long long lastUpdate_ = 0;
  long long lastQuietPoll_ = -kQuietPollMs;  // when the terminal last had no key waiting
  bool dirty_ = true;
  bool givenBack_ = false;
  std::vector<std::uint8_t> inputBytes_;  // read from the terminal, not decoded yet
  std::deque<int> codes_;                 // decoded, not read yet
  bool inputEnded_ = false;
};

}  // namespace gifscrib
