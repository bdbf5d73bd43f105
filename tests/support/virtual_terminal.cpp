/*
 * Feeds terminal output into libvterm and reads the resulting screen back as text, DOS attributes
 * and cursor position. Bytes go in through feed; meanwhile libvterm calls the callbacks below,
 * which find the VirtualTerminal through the user pointer and store properties, bells, scrolled
 * rows and replies in it. Cell contents are not stored but read from libvterm on request. Callers
 * count rows and columns from 1, libvterm from 0. In a build without libvterm, stubs stand in that
 * show a blank screen.
 */
#include "support/virtual_terminal.h"

#if GIFSCRIB_HAVE_VTERM
#include <vterm.h>
#endif

namespace gifscrib::test {
namespace {

// For a text of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so everything
// is erased.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

#if GIFSCRIB_HAVE_VTERM

namespace {

// Encodes one code point in one to four bytes, six bits in each byte after the first: U+2550
// becomes E2 95 90.
std::string utf8(std::uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

// libvterm keeps a pointer to callbacks, not a copy, so the table has to live as long as the
// screen.
struct VirtualTerminal::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermScreenCallbacks callbacks{};
};

namespace {

VirtualTerminal& owner(void* user) { return *static_cast<VirtualTerminal*>(user); }

// Returns 1 for the ignored properties too, because libvterm keeps a new property value only when
// the callback accepts it.
int onProperty(VTermProp prop, VTermValue* value, void* user) {
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: owner(user).setCursorVisible(value->boolean != 0); break;
    case VTERM_PROP_ALTSCREEN: owner(user).setAlternateScreen(value->boolean != 0); break;
    case VTERM_PROP_CURSORSHAPE:
      owner(user).setCursorStyle(value->number == VTERM_PROP_CURSORSHAPE_BLOCK ? CursorStyle::block
                                 : value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE
                                     ? CursorStyle::underline
                                     : CursorStyle::bar);
      break;
    default: break;
  }
  return 1;
}

int onBell(void* user) {
  owner(user).ring();
  return 1;
}

// A cell that was never written has 0 as its first character and becomes a space, which keeps
// later text in its column.
int onPushLine(int columns, const VTermScreenCell* cells, void* user) {
  std::string text;
  for (int c = 0; c < columns; ++c)
    text += cells[c].chars[0] == 0 ? std::string(" ") : utf8(cells[c].chars[0]);
  owner(user).pushScrollback(trimmed(std::move(text)));
  return 1;
}

void onOutput(const char* bytes, size_t length, void* user) {
  owner(user).reply(std::string_view(bytes, length));
}

// ANSI and DOS number red and blue the other way round: ANSI 1 gives 4, and bright ANSI 12 gives
// kDos[4] + 8 = 9. Direct RGB colours and indexes from 16 up have no DOS number and give -1.
int dosColour(const VTermColor& colour, int fallback) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  static constexpr int kDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int index = colour.indexed.idx;
  return index < 16 ? kDos[index & 7] + (index >= 8 ? 8 : 0) : -1;
}

}  // namespace

VirtualTerminal::VirtualTerminal(int columns, int rows, bool withAlternateScreen)
    : columns_(columns), rows_(rows), emulator_(std::make_unique<Emulator>()) {
  // libvterm takes rows before columns, the reverse of this class.
  emulator_->vt = vterm_new(rows, columns);
  vterm_set_utf8(emulator_->vt, 1);
  vterm_output_set_callback(emulator_->vt, &onOutput, this);
  emulator_->screen = vterm_obtain_screen(emulator_->vt);
  emulator_->callbacks.settermprop = &onProperty;
  emulator_->callbacks.bell = &onBell;
  emulator_->callbacks.sb_pushline = &onPushLine;
  vterm_screen_set_callbacks(emulator_->screen, &emulator_->callbacks, this);
  vterm_screen_enable_altscreen(emulator_->screen, withAlternateScreen ? 1 : 0);
  // The reset comes after the callbacks are in place, so the initial cursor properties it
  // announces reach this object.
  vterm_screen_reset(emulator_->screen, 1);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(emulator_->vt); }

void VirtualTerminal::feed(std::string_view bytes) {
  vterm_input_write(emulator_->vt, bytes.data(), bytes.size());
  vterm_screen_flush_damage(emulator_->screen);
}

std::string VirtualTerminal::cellText(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? std::string(" ") : utf8(cell.chars[0]);
}

std::string VirtualTerminal::cellGlyph(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &cell);
  if (cell.chars[0] == static_cast<std::uint32_t>(-1)) return {};  // right half of a wide one
  if (cell.chars[0] == 0) {
    // The right half of a wide character reads as an empty cell after it.
    if (column > 1) {
      VTermScreenCell left{};
      vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 2}, &left);
      if (left.width == 2) return {};
    }
    return " ";
  }
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    text += utf8(cell.chars[i]);
  return text;
}

// A wide character fills two columns but gives its glyph once and then an empty string, so no gap
// follows it in the row.
std::string VirtualTerminal::rowGlyphs(int n) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text += cellGlyph(c, n);
  return trimmed(std::move(text));
}

void VirtualTerminal::resize(int columns, int rows) {
  vterm_set_size(emulator_->vt, rows, columns);
  vterm_screen_flush_damage(emulator_->screen);
  columns_ = columns;
  rows_ = rows;
}

int VirtualTerminal::cellAttr(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &cell);
  const int foreground = dosColour(cell.fg, 7);
  const int background = dosColour(cell.bg, 0);
  // Only 0 to 7 fit as a background, since bit 7 of the attribute means blink. Light grey on blue
  // gives 7 | (1 << 4) = 0x17.
  if (foreground < 0 || background < 0 || background > 7) return -1;
  return foreground | (background << 4) | (cell.attrs.blink ? 0x80 : 0);
}

int VirtualTerminal::cursorColumn() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &at);
  return at.col + 1;
}

int VirtualTerminal::cursorRow() const {
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &at);
  return at.row + 1;
}

#else

// Still a complete type, which the unique_ptr needs for its destructor; emulator_ stays null in
// this build.
struct VirtualTerminal::Emulator {};
VirtualTerminal::VirtualTerminal(int columns, int rows, bool) : columns_(columns), rows_(rows) {}
VirtualTerminal::~VirtualTerminal() = default;
void VirtualTerminal::feed(std::string_view) {}
std::string VirtualTerminal::cellText(int, int) const { return " "; }
std::string VirtualTerminal::cellGlyph(int, int) const { return " "; }
std::string VirtualTerminal::rowGlyphs(int) const { return {}; }
void VirtualTerminal::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
}
int VirtualTerminal::cellAttr(int, int) const { return -1; }
int VirtualTerminal::cursorColumn() const { return 0; }
int VirtualTerminal::cursorRow() const { return 0; }

#endif

// Empties the buffer by the swap, so each reply is handed over once.
std::string VirtualTerminal::takeReplies() {
  std::string replies;
  replies.swap(replies_);
  return replies;
}

std::string VirtualTerminal::row(int n) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text += cellText(c, n);
  return trimmed(std::move(text));
}

// Rows are searched one by one after trimming, so text that wraps onto the next row, or that needs
// the blanks at a row's end, is not found.
bool VirtualTerminal::contains(std::string_view text) const {
  for (int r = 1; r <= rows_; ++r) {
    if (row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace gifscrib::test
