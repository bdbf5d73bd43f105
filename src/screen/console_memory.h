// The console used by every in-process test and when the program has no controlling
// terminal: an 80 x 25 grid that keeps the rows scrolled off its top. Keys come from a
// script or from a file descriptor; when they run out no key is waiting and a read
// gives Esc, so no search aborts, every prompt ends and nothing is confirmed.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "screen/console.h"

namespace gifscrib {

class MemoryConsole : public Console {
 public:
  MemoryConsole(int columns = 80, int rows = 25);

  // Queues key codes; an extended key is 0 followed by its scan code.
  void pushKeys(std::initializer_list<int> codes);
  void pushText(std::string_view text);  // each byte one key code
  // Takes further keys from a descriptor (standard input when it is not a terminal).
  void readKeysFrom(int fd) { keyFd_ = fd; }

  bool keyWaiting() override;
  int readKey() override;
  void atExit() override;  // writes the transcript to standard error

  int bellCount() const { return bells_; }
  // The kept rows and the screen rows as UTF-8 lines, trailing blanks and trailing
  // empty rows dropped: what is written to standard error at the end of a run.
  std::string transcript() const;
  const std::vector<std::vector<Cell>>& scrolledRows() const { return scrolled_; }

 protected:
  void bell() override { ++bells_; }
  void scrolledOff(std::span<const Cell> topRow) override;

 private:
  bool fillFromFd(bool wait);
  void takeUtf8Key(std::uint8_t lead);

  std::deque<int> keys_;
  int keyFd_ = -1;
  bool fdEnded_ = false;
  int bells_ = 0;
  std::vector<std::vector<Cell>> scrolled_;
};

}  // namespace gifscrib
