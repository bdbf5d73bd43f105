#include "screen/console_win32.h"

#include <windows.h>

#include <algorithm>

#include "platform/signals.h"
#include "screen/console_key_event.h"
#include "screen/keys.h"

namespace gifscrib {
namespace {

// Updates of the console window are at least this far apart, except before a key wait,
// around the viewer's screen buffer and at the end.
constexpr unsigned long long kUpdateIntervalMs = 40;
// How often a wait for a key looks whether the window has changed its size (the console
// tells of a new buffer size only, not of every new window size).
constexpr DWORD kWindowCheckMs = 250;
// The PC's cursor shapes count scan lines of a 16-line cell (a VGA in text mode).
constexpr int kCellScanLines = 16;

}  // namespace

struct WindowsConsole::Found {
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  WORD attributes = 0x07;
  std::uint16_t startShape = kDefaultCursorShape;  // the console's shape for the found cursor
};

namespace {

HANDLE handle(void* h) { return static_cast<HANDLE>(h); }

// What a control event puts back from its own thread before the process ends: the
// handles and the found state, written once before the handler can run.
struct GiveBackState {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  const void* found = nullptr;
};
GiveBackState gGiveBack;

void putBack(HANDLE input, HANDLE output, const WindowsConsole::Found* found) {
  if (found == nullptr) return;
  SetConsoleActiveScreenBuffer(output);
  SetConsoleCursorInfo(output, &found->cursor);
  SetConsoleTextAttribute(output, found->attributes);
  SetConsoleMode(input, found->inputMode);
  SetConsoleMode(output, found->outputMode);
  if (found->inputCodePage != 0) SetConsoleCP(found->inputCodePage);
  if (found->outputCodePage != 0) SetConsoleOutputCP(found->outputCodePage);
}

void giveBackFromSignal() {
  putBack(gGiveBack.input, gGiveBack.output,
          static_cast<const WindowsConsole::Found*>(gGiveBack.found));
}

// The console's cursor for a PC cursor shape: the lines from start to end as a part of
// the cell, in percent (1 to 100), and bit 5 of the start line hides it.
CONSOLE_CURSOR_INFO cursorFor(std::uint16_t shape) {
  const int start = (shape >> 8) & 0x1F;
  const int end = shape & 0x1F;
  const int lines = std::clamp(end - std::min(start, end) + 1, 1, kCellScanLines);
  CONSOLE_CURSOR_INFO info{};
  info.dwSize = static_cast<DWORD>(std::clamp(lines * 100 / kCellScanLines, 1, 100));
  info.bVisible = (shape & kCursorOffBit) == 0 ? TRUE : FALSE;
  return info;
}

// The one UTF-16 unit a pool glyph's UTF-8 text begins with; U+FFFD for a character
// beyond the basic plane (a cell holds one unit). Combining marks that follow are not
// shown.
wchar_t firstCharacter(std::string_view utf8) {
  if (utf8.empty()) return L' ';
  const auto b = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(utf8[i]));
  };
  if (b(0) < 0x80) return static_cast<wchar_t>(b(0));
  if (b(0) < 0xE0 && utf8.size() >= 2)
    return static_cast<wchar_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
  if (b(0) < 0xF0 && utf8.size() >= 3) {
    return static_cast<wchar_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
  }
  return L'\uFFFD';
}

// The console's form of a cell; left: the cell before it on its row, if any.
CHAR_INFO charInfo(const GlyphPool& glyphs, const Cell& cell, const Cell* left) {
  CHAR_INFO c{};
  c.Attributes = cell.attr;
  if (cell.glyph == kNoGlyph) {
    c.Char.UnicodeChar = static_cast<WCHAR>(cp437GlyphUtf16(cell.ch));
  } else if (cell.glyph == kWideTail) {
    // The right half of a two-column character: the console wants the character again.
    c.Char.UnicodeChar = left != nullptr ? firstCharacter(glyphs.text(left->glyph)) : L' ';
    c.Attributes |= COMMON_LVB_TRAILING_BYTE;
  } else {
    c.Char.UnicodeChar = firstCharacter(glyphs.text(cell.glyph));
    if (glyphs.width(cell.glyph) == 2) c.Attributes |= COMMON_LVB_LEADING_BYTE;
  }
  return c;
}

ConsoleKeyEvent keyEvent(const KEY_EVENT_RECORD& k) {
  ConsoleKeyEvent key;
  key.keyDown = k.bKeyDown != FALSE;
  key.repeatCount = k.wRepeatCount;
  key.virtualKeyCode = k.wVirtualKeyCode;
  key.virtualScanCode = k.wVirtualScanCode;
  key.character = static_cast<char16_t>(k.uChar.UnicodeChar);
  key.controlKeyState = k.dwControlKeyState;
  return key;
}

}  // namespace

std::unique_ptr<WindowsConsole> WindowsConsole::open() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  auto found = std::make_unique<Found>();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleMode(input, &found->inputMode) || !GetConsoleMode(output, &found->outputMode) ||
      !GetConsoleScreenBufferInfo(output, &info)) {
    return nullptr;
  }
  GetConsoleCursorInfo(output, &found->cursor);
  found->inputCodePage = GetConsoleCP();
  found->outputCodePage = GetConsoleOutputCP();
  found->attributes = info.wAttributes;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns < 1 || rows < 1) return nullptr;
  return std::unique_ptr<WindowsConsole>(
      new WindowsConsole(input, output, columns, rows, std::move(found)));
}

WindowsConsole::WindowsConsole(void* input, void* output, int columns, int rows,
                               std::unique_ptr<Found> found)
    : Console(columns, rows), input_(input), output_(output), found_(std::move(found)) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(handle(output_), &info);
  left_ = info.srWindow.Left;
  top_ = info.srWindow.Top;

  // The grid starts as the window shows it, so what was there stays when it scrolls.
  std::vector<CHAR_INFO> shown(cells().size());
  SMALL_RECT region = info.srWindow;
  if (ReadConsoleOutputW(handle(output_), shown.data(),
                         COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                         &region)) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const int code = cp437CodeOf(shown[i].Char.UnicodeChar);
      cells()[i] = Cell{static_cast<std::uint8_t>(code < 0 ? '?' : code),
                        static_cast<std::uint8_t>(shown[i].Attributes & 0xFF)};
    }
  }
  setCursor(info.dwCursorPosition.X - left_ + 1, info.dwCursorPosition.Y - top_ + 1);
  // The attribute of the cell under the cursor, without its blink bit, is the one text is
  // written in, as the PC's screen service starts.
  setAttribute(cell(cursorColumn(), cursorRow()).attr & 0x7F);
  found_->startShape = cursorShape();

  // Keys one by one without echo; Ctrl-C and Ctrl-Break stay control events, and the
  // mouse keeps selecting text (quick edit is kept as found).
  DWORD inputMode = ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
  inputMode |= found_->inputMode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
  SetConsoleMode(handle(input_), inputMode);

  gGiveBack = GiveBackState{handle(input_), handle(output_), found_.get()};
  handleEndingSignals(&giveBackFromSignal);
  lastUpdate_ = GetTickCount64();
}

WindowsConsole::~WindowsConsole() { giveBack(); }

void WindowsConsole::changed() {
  dirty_ = true;
  if (GetTickCount64() - lastUpdate_ >= kUpdateIntervalMs) present();
}

void WindowsConsole::showRows(void* buffer, std::span<const Cell> cellsShown, int top, int count) {
  std::vector<CHAR_INFO> data(cellsShown.size());
  for (std::size_t i = 0; i < cellsShown.size(); ++i) {
    data[i] = charInfo(glyphs(), cellsShown[i], i > 0 ? &cellsShown[i - 1] : nullptr);
  }
  const int left = buffer == output_ ? left_ : 0;
  SMALL_RECT region{static_cast<SHORT>(left), static_cast<SHORT>(top),
                    static_cast<SHORT>(left + columns() - 1), static_cast<SHORT>(top + count - 1)};
  WriteConsoleOutputW(handle(buffer), data.data(),
                      COORD{static_cast<SHORT>(columns()), static_cast<SHORT>(count)}, COORD{0, 0},
                      &region);
}

void WindowsConsole::followWindow() {
  if (following_ || givenBack_) return;
  void* buffer = alternate_ != nullptr ? alternate_ : output_;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(handle(buffer), &info)) return;
  const int newColumns = info.srWindow.Right - info.srWindow.Left + 1;
  const int newRows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (newColumns < 1 || newRows < 1 || (newColumns == columns() && newRows == rows())) return;
  following_ = true;
  if (alternate_ != nullptr) {
    // The viewer's buffer stays as large as its window, without history.
    SetConsoleScreenBufferSize(handle(alternate_),
                               COORD{static_cast<SHORT>(newColumns), static_cast<SHORT>(newRows)});
  } else {
    left_ = info.srWindow.Left;
    top_ = info.srWindow.Top;
  }
  dirty_ = true;
  resize(newColumns, newRows);
  following_ = false;
  present();
}

void WindowsConsole::present() {
  if (!following_) followWindow();
  if (!dirty_ || givenBack_) return;
  void* buffer = alternate_ != nullptr ? alternate_ : output_;
  const int left = alternate_ != nullptr ? 0 : left_;
  const int top = alternate_ != nullptr ? 0 : top_;
  showRows(buffer, cells(), top, rows());
  SetConsoleCursorPosition(handle(buffer), COORD{static_cast<SHORT>(left + cursorColumn() - 1),
                                                 static_cast<SHORT>(top + cursorRow() - 1)});
  // The cursor as found until the program gives it a shape of its own.
  const CONSOLE_CURSOR_INFO cursor =
      cursorShape() == found_->startShape ? found_->cursor : cursorFor(cursorShape());
  SetConsoleCursorInfo(handle(buffer), &cursor);
  lastUpdate_ = GetTickCount64();
  dirty_ = false;
}

// The row that scrolls off the top of the grid is written where it stands; then the grid
// moves one row down the screen buffer, the window with it, so the row stays above in the
// buffer's history, or at the buffer's end the whole buffer moves up one row.
void WindowsConsole::scrolledOff(std::span<const Cell> topRow) {
  if (alternate_ != nullptr || givenBack_) return;
  showRows(output_, topRow, top_, 1);
  scrollMainBuffer();
}

void WindowsConsole::scrollMainBuffer() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(handle(output_), &info)) return;
  if (top_ + rows() < info.dwSize.Y) {
    ++top_;
    const SMALL_RECT window{static_cast<SHORT>(left_), static_cast<SHORT>(top_),
                            static_cast<SHORT>(left_ + columns() - 1),
                            static_cast<SHORT>(top_ + rows() - 1)};
    SetConsoleWindowInfo(handle(output_), TRUE, &window);
    return;
  }
  const SMALL_RECT moved{0, 1, static_cast<SHORT>(info.dwSize.X - 1),
                         static_cast<SHORT>(info.dwSize.Y - 1)};
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = attribute();
  ScrollConsoleScreenBufferW(handle(output_), &moved, nullptr, COORD{0, 0}, &blank);
}

void WindowsConsole::bell() {
  DWORD written = 0;
  WriteConsoleW(handle(output_), L"\a", 1, &written, nullptr);
}

void WindowsConsole::enterAlternateScreen() {
  present();
  const HANDLE screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return;  // the viewer is drawn over the window then
  // As large as the window, so the viewer's screen has no history to scroll.
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns() - 1), static_cast<SHORT>(rows() - 1)};
  SetConsoleScreenBufferSize(screen,
                             COORD{static_cast<SHORT>(columns()), static_cast<SHORT>(rows())});
  SetConsoleWindowInfo(screen, TRUE, &window);
  if (!SetConsoleActiveScreenBuffer(screen)) {
    CloseHandle(screen);
    return;
  }
  alternate_ = screen;
  dirty_ = true;
  present();
}

void WindowsConsole::leaveAlternateScreen() {
  if (alternate_ == nullptr) return;
  SetConsoleActiveScreenBuffer(handle(output_));
  CloseHandle(handle(alternate_));
  alternate_ = nullptr;
  dirty_ = true;
  present();
}

bool WindowsConsole::keyWaiting() {
  if (!codes_.empty()) return true;
  // Events that give no key (releases, modifier keys, the mouse, focus) are taken away; a
  // key stays in the console's input for the next read, or for the shell after the end.
  for (;;) {
    INPUT_RECORD record{};
    DWORD n = 0;
    if (!PeekConsoleInputW(handle(input_), &record, 1, &n) || n == 0) return false;
    if (record.EventType == KEY_EVENT && !dosKeyCodes(keyEvent(record.Event.KeyEvent)).empty()) {
      return true;
    }
    ReadConsoleInputW(handle(input_), &record, 1, &n);
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) present();
  }
}

int WindowsConsole::readKey() {
  present();
  while (codes_.empty()) {
    const DWORD ready = WaitForSingleObject(handle(input_), kWindowCheckMs);
    if (ready == WAIT_TIMEOUT) {
      present();  // follows the window
      continue;
    }
    INPUT_RECORD record{};
    DWORD n = 0;
    if (ready != WAIT_OBJECT_0 || !ReadConsoleInputW(handle(input_), &record, 1, &n) || n == 0) {
      return kKeyEscape;  // the input has gone
    }
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) present();
    if (record.EventType != KEY_EVENT) continue;
    for (int code : dosKeyCodes(keyEvent(record.Event.KeyEvent))) codes_.push_back(code);
  }
  const int code = codes_.front();
  codes_.pop_front();
  return code;
}

void WindowsConsole::giveBack() {
  if (givenBack_) return;
  dirty_ = true;
  present();
  givenBack_ = true;
  if (alternate_ != nullptr) {
    SetConsoleActiveScreenBuffer(handle(output_));
    CloseHandle(handle(alternate_));
    alternate_ = nullptr;
  }
  putBack(handle(input_), handle(output_), found_.get());
  gGiveBack = GiveBackState{};
}

}  // namespace gifscrib
