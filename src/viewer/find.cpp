#include "viewer/find.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/cp437.h"
#include "screen/keys.h"
#include "screen/screen_support.h"
#include "screen/unicode_text.h"
#include "viewer/line_match.h"
#include "viewer/line_store.h"

namespace gifscrib {
namespace {

// The entry field: the box begins 23 columns before it and is 56 columns wide.
constexpr int kFieldColumn = (54 - findTextMax) / 2 + 23;
constexpr int kBoxColumn = kFieldColumn - 23;
constexpr int kBoxWidth = findTextMax + 26;

// Where the prompt's box begins in a window `columns` wide: its place on 80 columns, moved
// left in a window too narrow for it there, so that the field stays in sight.
int boxColumn(int columns) {
  return columns >= kBoxColumn + kBoxWidth - 1 ? kBoxColumn : std::max(1, columns - kBoxWidth + 1);
}
int fieldColumn(int columns) { return boxColumn(columns) + kFieldColumn - kBoxColumn; }
constexpr int kNotFoundColumn = 25;

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Writes the page onto the text rows a box covered, from `firstRow` on.
void repaintRows(Run& run, const ViewerState& s, int firstRow, int count) {
  run.console.setAttribute(kTextAttribute);
  for (int row = firstRow; row < firstRow + count; ++row) {
    drawPageRow(run, s, row, s.topRow + row - 1);
  }
  run.console.setCursor(s.screenColumns, s.screenRows);
}

// A box row, only where it does not cover the status row.
void putBoxRow(Run& run, const ViewerState& s, int column, int row, std::string_view text) {
  if (row < s.screenRows) run.console.placeText(column, row, text);
}

// How a find-text key shows in the entry field: one cell, or two for a wide character.
Cell keyCell(Console& con, char32_t key) {
  // Keys below kUnicodeKey are code page 437 bytes and need no glyph. The others carry a code
  // point on top of kUnicodeKey, which is interned as UTF-8 together with its width in columns.
  if (key < static_cast<char32_t>(kUnicodeKey)) return Cell{static_cast<std::uint8_t>(key)};
  const char32_t code = key - kUnicodeKey;
  std::string text;
  appendUtf8(text, code);
  const auto first = static_cast<std::uint8_t>(text[0]);
  switch (charKind(code)) {
    case CharKind::wide: return Cell{first, 0, con.glyphs().intern(text, 2)};
    case CharKind::narrow: return Cell{first, 0, con.glyphs().intern(text, 1)};
    // Only the display falls back to the replacement glyph, also for a combining mark; the find
    // text keeps the key itself.
    default: return Cell{first, 0, kReplacementGlyph};
  }
}

// The page row of the last match's first column; 0 when there is none.
int foundRow(const ViewerState& s) {
  return pageRowOf(s, s.foundLine, std::max(s.foundFirstColumn, 1));
}

// The screen column of entry position `at` (1-based): the field's first column plus the
// columns of the characters before it.
int entryColumn(Console& con, std::u32string_view text, int at) {
  int column = fieldColumn(con.columns());
  for (int k = 0; k < at - 1 && k < static_cast<int>(text.size()); ++k) {
    column += con.glyphs().width(keyCell(con, text[static_cast<std::size_t>(k)]).glyph);
  }
  return column;
}

// Writes the character of a key at the cursor, which moves on past it.
void putKeyAtCursor(Run& run, const ViewerState& s, char32_t key) {
  Console& con = run.console;
  if (con.cursorRow() >= s.screenRows) return;
  const Cell cell = keyCell(con, key);
  con.placeGlyphs(con.cursorColumn(), con.cursorRow(), std::span(&cell, 1));
}

// The character typed at entry position `at` (1-based), by the editing mode.
void enterCharacter(Run& run, const ViewerState& s, int& at, char32_t c) {
  std::u32string& text = run.viewer.findText;
  Console& con = run.console;
  const int row = s.screenRows / 2 + 1;
  const int len = static_cast<int>(text.size());
  // Position findTextMax + 1 means that the field is full, so further keys are dropped.
  if (at == findTextMax + 1) return;
  // Nothing has to move when a character is overwritten or is the first one, so only its cell is
  // written. This relies on the cursor already standing at entry position at.
  if (text.empty() || !run.viewer.insertMode) {
    putKeyAtCursor(run, s, c);
    // The position is at most one past the text, so the key is either appended or replaces an
    // existing character.
    if (at == len + 1) {
      text += c;
    } else {
      text[static_cast<std::size_t>(at - 1)] = c;
    }
    ++at;
    return;
  }
  if (at < findTextMax) {
    text.insert(static_cast<std::size_t>(at - 1), 1, c);
    // An insert into a full text pushes its last character off the end.
    if (text.size() > static_cast<std::size_t>(findTextMax)) text.resize(findTextMax);
    redrawFindField(run, s);
    con.setCursor(entryColumn(con, text, at + 1), row);
    ++at;
    return;
  }
  // Here at equals findTextMax, so the text has one free place or none: the key is appended or
  // replaces the last character.
  if (len < findTextMax) {
    text += c;
  } else {
    text.back() = c;
  }
  redrawFindField(run, s);
  con.setCursor(entryColumn(con, text, findTextMax + 1), row);
  at = findTextMax + 1;
}

// A key without a character, by its scan code.
void editField(Run& run, const ViewerState& s, int& at, int scanCode) {
  std::u32string& text = run.viewer.findText;
  const int len = static_cast<int>(text.size());
  switch (scanCode) {
    case kScanHome: at = 1; break;
    case kScanLeft:
      if (at > 1) --at;
      break;
    case kScanRight:
      if (at < len + 1) ++at;
      break;
    case kScanEnd: at = len + 1; break;
    case kScanInsert:
      run.viewer.insertMode = !run.viewer.insertMode;
      if (run.viewer.insertMode) {
        setNormalCursor(run.console, run.video);
      } else {
        setBlockCursor(run.console, run.video);
      }
      // Only the cursor's shape has changed, so it need not be placed again.
      return;
    case kScanDelete:
      // Behind the last character there is nothing to delete. Otherwise the position stays and the
      // rest of the text closes up to it, which keeps at between 1 and the length plus 1.
      if (at <= len) text.erase(static_cast<std::size_t>(at - 1), 1);
      redrawFindField(run, s);
      break;
    default: return;
  }
  run.console.setCursor(entryColumn(run.console, text, at), s.screenRows / 2 + 1);
}

}  // namespace

void findCommand(Run& run, ViewerState& s) {
  // Prompting clears notFound, so the text is searched afresh; a plain repeat keeps the flag and
  // gets only the box below.
  if (s.findPressed || (s.repeatPressed && run.viewer.findText.empty())) {
    s.notFound = false;
    promptFindText(run, s);
  }
  if (run.viewer.findText.empty()) return;
  if (s.notFound) {
    showNotFound(run, s);
  } else {
    searchLines(run, s);
  }
}

void drawFindBox(Run& run, const ViewerState& s) {
  Console& con = run.console;
  const int m = s.screenRows / 2;
  con.setAttribute(kBarAttribute);
  const int box = boxColumn(con.columns());
  putBoxRow(run, s, box, m, " \xC9" + repeated("\xCD", findTextMax + 22) + "\xBB ");
  putBoxRow(run, s, box, m + 1, " \xBA Enter text to find: ");
  redrawFindField(run, s);
  putBoxRow(run, s, box, m + 2, " \xC8" + repeated("\xCD", findTextMax + 22) + "\xBC ");
  con.setCursor(entryColumn(con, run.viewer.findText, s.entryPosition), m + 1);
}

void promptFindText(Run& run, ViewerState& s) {
  Console& con = run.console;
  // Where in the text the next character goes, 1 to findTextMax + 1.
  int& at = s.entryPosition;
  // The text of an earlier prompt stays in the field, with entry starting at its front. This is
  // set before the box is drawn because drawFindBox places the cursor by s.entryPosition.
  at = 1;
  s.overlay = ViewerOverlay::findPrompt;
  drawFindBox(run, s);
  showCursor(run.console, run.video);
  // The shape tells the editing mode, also when overwrite was left on by an earlier prompt.
  if (run.viewer.insertMode) {
    setNormalCursor(run.console, run.video);
  } else {
    setBlockCursor(run.console, run.video);
  }

  for (;;) {
    const int code = con.readKey();
    if (code == kKeyEnter || code == kKeyEscape) break;
    if (code == 0) {
      // A key without a character arrives as 0 followed by its scan code, so this second read
      // belongs to the same key.
      editField(run, s, at, con.readKey());
    } else if (code == kKeyBackspace) {
      if (at > 1) {
        --at;
        run.viewer.findText.erase(static_cast<std::size_t>(at - 1), 1);
        redrawFindField(run, s);
        con.setCursor(entryColumn(con, run.viewer.findText, at), s.screenRows / 2 + 1);
      }
    } else if (code >= kUnicodeKey && !con.showsUnicode()) {
      // Only a UTF-8 terminal has characters beyond code page 437 to find.
    } else if (code != kKeyTab) {
      enterCharacter(run, s, at, static_cast<char32_t>(code));
    }
  }

  s.overlay = ViewerOverlay::none;
  hideCursor(run.console, run.video);
  repaintRows(run, s, s.screenRows / 2, 3);
}

void redrawFindField(Run& run, const ViewerState& s) {
  Console& con = run.console;
  const int row = s.screenRows / 2 + 1;
  if (row >= s.screenRows) return;
  std::vector<Cell> cells;
  int columns = 0;
  for (char32_t key : run.viewer.findText) {
    cells.push_back(keyCell(con, key));
    columns += con.glyphs().width(cells.back().glyph);
  }
  for (char c : repeated("_", std::max(0, findTextMax - columns)) + " \xBA ") {
    cells.push_back(Cell{static_cast<std::uint8_t>(c)});
  }
  con.placeGlyphs(fieldColumn(con.columns()), row, cells);
}

void searchLines(Run& run, ViewerState& s) {
  ViewerRecords& v = run.viewer;
  const std::optional<std::string> bytes = findBytes(v.findText);
  const int lastLine = v.viewerLineCount;
  int line = s.findPressed || s.foundLine == 0 ? pageRowAt(run, s, s.topRow).line : s.foundLine;
  for (; line <= lastLine; ++line) {
    if (v.lines[line].isBlank()) continue;
    int lineEnd = lastTextColumn(v.lines[line]);
    int scanColumn = 0;
    if (s.repeatPressed && s.foundColumn > 0) {
      if (s.foundColumn < lineEnd) {
        scanColumn = s.foundColumn;
      } else {
        do ++line;
        while (line <= lastLine && v.lines[line].isBlank());
        if (line > lastLine) break;
        lineEnd = lastTextColumn(v.lines[line]);
      }
    }
    if (lineEnd == 0) continue;  // an empty slot: nothing to find on it
    std::pair<int, int> found{0, 0};
    if (v.lines[line].unicode) {
      found = matchCharacters(run.console.glyphs(), v.lines[line], scanColumn, lineEnd, v.findText);
    } else if (bytes) {
      const int last = matchOnLine(v.lines[line], scanColumn, lineEnd, *bytes);
      found = {last - static_cast<int>(bytes->size()) + 1, last};
    }
    if (found.second > 0) {
      s.foundLine = line;
      s.foundColumn = found.second;
      s.foundFirstColumn = found.first;
      showMatch(run, s);
      return;
    }
    s.foundColumn = 0;
  }
  showNotFound(run, s);
}

void showMatch(Run& run, ViewerState& s) {
  const int rows = s.screenRows;
  const int lastRow = static_cast<int>(s.rows.size());
  const int found = foundRow(s);
  const int offset = found - s.topRow;
  if (offset < 0 || offset > rows - 2) {
    if (found > contextLines) {
      s.topRow = found - contextLines;
      s.bottomRow = s.topRow + rows - 2;
      if (s.bottomRow > lastRow) {
        s.bottomRow = lastRow;
        s.topRow = std::max(1, lastRow - rows + 2);
      }
    } else {
      s.topRow = 1;
      s.bottomRow = std::min(rows - 1, lastRow);
    }
  }
  drawPage(run, s);
  highlightMatch(run, s);
}

void highlightMatch(Run& run, ViewerState& s) {
  if (s.foundLine == 0 || s.foundColumn == 0) return;
  // The match's columns, as stored (their case unchanged).
  const int first = s.foundFirstColumn > 0
                        ? s.foundFirstColumn
                        : s.foundColumn - static_cast<int>(run.viewer.findText.size()) + 1;
  const std::vector<Cell> cells = storeCells(storeLine(run, s.foundLine));
  if (first < 1 || s.foundColumn > static_cast<int>(cells.size())) return;
  run.console.setAttribute(kBrightAttribute);
  // A match may go on from one row of its line to the next.
  for (int row = 1; row <= s.screenRows - 1; ++row) {
    const PageRow piece = pageRowAt(run, s, s.topRow + row - 1);
    if (piece.line != s.foundLine) continue;
    const int from = std::max(first - 1, piece.first);
    const int to = std::min(s.foundColumn, piece.first + piece.count);  // one past the last
    if (from >= to) continue;
    run.console.placeGlyphs(from - piece.first + 1, row,
                            std::span(cells).subspan(static_cast<std::size_t>(from),
                                                     static_cast<std::size_t>(to - from)));
    s.highlightShown = true;
  }
  run.console.setAttribute(kTextAttribute);
  if (s.highlightShown) run.console.setCursor(s.screenColumns, s.screenRows);
}

void drawNotFoundBox(Run& run, ViewerState& s) {
  Console& con = run.console;
  const int m = s.screenRows / 2;
  const int d = foundRow(s) - s.topRow;
  int top = m - 1;
  if (d >= m - 3 && d <= m - 1) {
    top = d + 3;
  } else if (d >= m && d <= m + 2) {
    top = d - 3;
  }
  s.notFoundTop = top;
  con.setAttribute(kBarAttribute);
  putBoxRow(run, s, kNotFoundColumn, top, " \xC9" + repeated("\xCD", 27) + "\xBB ");
  putBoxRow(run, s, kNotFoundColumn, top + 1, " \xBA  Text to find not found.  \xBA ");
  putBoxRow(run, s, kNotFoundColumn, top + 2, " \xC8" + repeated("\xCD", 27) + "\xBC ");
  con.setAttribute(kTextAttribute);
  con.setCursor(s.screenColumns, s.screenRows);
}

void showNotFound(Run& run, ViewerState& s) {
  Console& con = run.console;
  // Makes the next repeat show the box without searching again.
  s.notFound = true;
  s.overlay = ViewerOverlay::notFound;
  drawNotFoundBox(run, s);
  if (con.readKey() == 0) con.readKey();  // a key without a character is taken whole
  s.overlay = ViewerOverlay::none;
  repaintRows(run, s, s.notFoundTop, 3);
}

}  // namespace gifscrib
