// The console on a Windows console window: the cell grid is written into the window's
// part of the screen buffer with WriteConsoleOutputW (each byte as its code page 437 glyph,
// the attribute byte as it is: the console's attribute bits are the PC's), keys come from
// ReadConsoleInputW as PC key codes, the viewer is shown on a screen buffer of its own, and
// the console is given back as it was found when the console ends.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "screen/console.h"

namespace gifscrib {

class WindowsConsole : public Console {
 public:
  // The console of standard input and output, or nullptr when either is not a console.
  static std::unique_ptr<WindowsConsole> open();
  ~WindowsConsole() override;  // giveBack()
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  bool keyWaiting() override;
  int readKey() override;
  void present() override;
  void enterAlternateScreen() override;
  void leaveAlternateScreen() override;
  void atExit() override { giveBack(); }

  // Shows the last state, then gives the console back: its screen buffer, modes, code
  // pages and cursor as found. Only the first call acts.
  void giveBack();

  struct Found;  // what was found at the start, to be put back

 protected:
  void bell() override;
  void scrolledOff(std::span<const Cell> topRow) override;
  void changed() override;

 private:
  WindowsConsole(void* input, void* output, int columns, int rows, std::unique_ptr<Found> found);
  void showRows(void* buffer, std::span<const Cell> cells, int top, int count);
  void scrollMainBuffer();
  // Takes the size of the window shown, when it has changed (the window was dragged
  // larger or smaller): the grid follows as Console::resize does.
  void followWindow();

  void* input_;
  void* output_;               // the screen buffer found active
  void* alternate_ = nullptr;  // the viewer's screen buffer while it is shown
  std::unique_ptr<Found> found_;
  int left_ = 0;  // where the grid stands in the found screen buffer
  int top_ = 0;
  unsigned long long lastUpdate_ = 0;
  bool dirty_ = true;
  bool givenBack_ = false;
  bool following_ = false;  // followWindow is at work (its redraw presents again)
  std::deque<int> codes_;   // read from the console, not read by the program yet
};

}  // namespace gifscrib
