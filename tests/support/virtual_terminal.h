// A terminal emulator (libvterm) that tests feed the program's terminal output into and
// then read like a user's screen: characters, DOS attributes, cursor, alternate screen,
// scrollback. Only usable when the build has libvterm (kHaveVirtualTerminal).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gifscrib::test {

#if GIFSCRIB_HAVE_VTERM
inline constexpr bool kHaveVirtualTerminal = true;
#else
inline constexpr bool kHaveVirtualTerminal = false;
#endif

enum class CursorStyle { unknown, block, underline, bar };

class VirtualTerminal {
 public:
  // withAlternateScreen false: a terminal that ignores the switch (the Linux console).
  VirtualTerminal(int columns, int rows, bool withAlternateScreen = true);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void feed(std::string_view bytes);  // output of the program
  std::string takeReplies();          // what the terminal answered (cursor position ...)

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Row n (1-based) as UTF-8, trailing blanks dropped.
  std::string row(int n) const;
  std::string cellText(int column, int row) const;  // the cell's character as UTF-8
  // The cell's character with its combining marks; empty for the right half of a wide
  // character.
  std::string cellGlyph(int column, int row) const;
  std::string rowGlyphs(int n) const;  // row n of cellGlyph, trailing blanks dropped
  // The window made larger or smaller, as a user drags it; the caller tells the program.
  void resize(int columns, int rows);
  // The cell's colours and blink as a DOS attribute: the terminal's default foreground
  // counts as light grey (7), its default background as black (0).
  int cellAttr(int column, int row) const;
  int cursorColumn() const;  // 1-based
  int cursorRow() const;
  bool cursorVisible() const { return cursorVisible_; }
  CursorStyle cursorStyle() const { return cursorStyle_; }
  bool alternateScreen() const { return alternateScreen_; }
  // Rows pushed off the top of the main screen, oldest first, trailing blanks dropped.
  const std::vector<std::string>& scrollback() const { return scrollback_; }
  int bells() const { return bells_; }
  bool contains(std::string_view text) const;  // anywhere on the screen

  // Called by the emulator.
  void setCursorVisible(bool v) { cursorVisible_ = v; }
  void setCursorStyle(CursorStyle s) { cursorStyle_ = s; }
  void setAlternateScreen(bool v) { alternateScreen_ = v; }
  void pushScrollback(std::string text) { scrollback_.push_back(std::move(text)); }
  void ring() { ++bells_; }
  void reply(std::string_view bytes) { replies_ += bytes; }

 private:
  struct Emulator;
  int columns_;
  int rows_;
  std::unique_ptr<Emulator> emulator_;
  std::string replies_;
  bool cursorVisible_ = true;
  CursorStyle cursorStyle_ = CursorStyle::unknown;
  bool alternateScreen_ = false;
  std::vector<std::string> scrollback_;
  int bells_ = 0;
};

}  // namespace gifscrib::test
