// The controlling terminal (/dev/tty) of a POSIX host: its window size, non-canonical key
// reads without echo, output written whole, and giving it back as it was found, also when
// a signal ends the program. Only the POSIX build has it (the terminal console and its
// renderer use it); what Windows shares is in terminal.h.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input.h"
#include "platform/terminal.h"

namespace gifscrib {

// readByte: a window change or a return from a stop came before any byte.
inline constexpr int kInputEvent = -3;

struct TerminalSize {
  int columns = 80;
  int rows = 25;
};

// What happened to the terminal since the events were last taken.
struct TerminalEvents {
  std::optional<TerminalSize> size;  // the window's size, when it may have changed
  bool resumed = false;  // the program was stopped (or continued): the screen is not known
};

struct TerminalPosition {
  int column = 1;  // 1-based
  int row = 1;
};

// What the terminal console needs of a terminal once it is open; tests stand in for it.
class TerminalPort {
 public:
  virtual ~TerminalPort() = default;
  // Writes all bytes. Once the terminal has gone away (hung up, closed) further output
  // is dropped.
  virtual void write(std::string_view bytes) = 0;
  virtual bool inputWaiting() = 0;  // a byte can be read now; nothing is taken
  // One input byte: waits timeoutMs (negative: for ever). kInputNotReady after the
  // time-out, kInputEnded when the terminal has gone away, kInputEvent when the window
  // changed or the program was continued after a stop (takeEvents tells which).
  virtual int readByte(int timeoutMs) = 0;
  // What a terminating signal writes to the terminal before the terminal modes are
  // put back and the program dies. The handler sees either the old or the new
  // sequence whole.
  virtual void setGiveBackSequence(std::string_view bytes) = 0;
  // Puts the terminal modes back as they were found (at once, pending input kept).
  virtual void restore() = 0;
  virtual long long milliseconds() = 0;  // a monotonic clock
  // Window changes and returns from a stop since the last call (see readByte).
  virtual TerminalEvents takeEvents() { return {}; }
  // Job control: gives the terminal back as found (with the give-back sequence), stops
  // the program, and takes the terminal again once it is continued.
  virtual void suspend() {}
};

class TerminalDevice final : public TerminalPort {
 public:
  // Opens /dev/tty and switches it to non-canonical input without echo (signals keep
  // working, Ctrl-Z and Ctrl-V become keys). nullptr when the process has no controlling
  // terminal or the terminal's modes cannot be read.
  static std::unique_ptr<TerminalDevice> open();
  ~TerminalDevice() override;  // restore()
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // The window size the terminal reports; 80 x 25 when it reports none.
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Asks the terminal where its cursor is and reads the answer byte by byte up to its
  // final 'R', so that keys typed after it stay in the input queue; bytes that came
  // before the answer are appended to strayBytes. nullopt when no answer came within
  // the time-out, or when keys were already waiting (they are left queued unread).
  std::optional<TerminalPosition> askCursorPosition(std::string& strayBytes);

  void write(std::string_view bytes) override;
  bool inputWaiting() override;
  int readByte(int timeoutMs) override;
  void setGiveBackSequence(std::string_view bytes) override;
  void restore() override;
  long long milliseconds() override;
  TerminalEvents takeEvents() override;
  void suspend() override;

 private:
  TerminalDevice(int fd, int columns, int rows) : fd_(fd), columns_(columns), rows_(rows) {}
  int readNextByte(int timeoutMs, bool wakeOnEvents);
  int fd_;
  int columns_;
  int rows_;
  bool gone_ = false;
  bool restored_ = false;
};

}  // namespace gifscrib
