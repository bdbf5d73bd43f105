#include "viewer/find.h"

#include <algorithm>
#include <string>

#include "screen/keys.h"
#include "screen/screen_support.h"
#include "viewer/line_store.h"

namespace gifscrib {
namespace {

// The entry field: the box begins 23 columns before it and is 56 columns wide.
constexpr int kFieldColumn = (54 - findTextMax) / 2 + 23;
constexpr int kBoxColumn = kFieldColumn - 23;
constexpr int kNotFoundColumn = 25;

std::uint8_t upcase(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - ('a' - 'A')) : byte;
}

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Writes store lines onto the text rows a box covered, from `firstRow` on.
void repaintRows(Run& run, const ViewerState& s, int firstRow, int count) {
  run.console.setAttribute(kTextAttribute);
  for (int row = firstRow; row < firstRow + count; ++row) {
    drawStoreRow(run, s, row, s.topLine + row - 1);
  }
  run.console.setCursor(s.screenColumns, s.screenRows);
}

// A box row, only where it does not cover the status row.
void putBoxRow(Run& run, const ViewerState& s, int column, int row, std::string_view text) {
  if (row < s.screenRows) putText(run, column, row, text);
}

// The character typed at entry position `at` (1-based), by the editing mode.
void enterCharacter(Run& run, const ViewerState& s, int& at, char c) {
  std::string& text = run.viewer.findText;
  Console& con = run.console;
  const int row = s.screenRows / 2 + 1;
  const int len = static_cast<int>(text.size());
  if (at == findTextMax + 1) return;
  if (text.empty() || !run.viewer.insertMode) {
    putBoxRow(run, s, con.cursorColumn(), con.cursorRow(), std::string_view(&c, 1));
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
    if (text.size() > static_cast<std::size_t>(findTextMax)) text.resize(findTextMax);
    redrawFindField(run, s);
    con.setCursor(kFieldColumn + at, row);
    ++at;
    return;
  }
  if (len < findTextMax) {
    text += c;
  } else {
    text.back() = c;
  }
  redrawFindField(run, s);
  con.setCursor(kFieldColumn + findTextMax, row);
  at = findTextMax + 1;
}

// A key without a character, by its scan code.
void editField(Run& run, const ViewerState& s, int& at, int scanCode) {
  std::string& text = run.viewer.findText;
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
      return;
    case kScanDelete:
      if (at <= len) text.erase(static_cast<std::size_t>(at - 1), 1);
      redrawFindField(run, s);
      break;
    default: return;
  }
  run.console.setCursor(kFieldColumn + at - 1, s.screenRows / 2 + 1);
}

// The last column of a line that is not a space; 0 for a line of spaces.
int lastTextColumn(const ViewerLine& line) {
  const std::size_t end = line.text().find_last_not_of(' ');
  return end == std::string_view::npos ? 0 : static_cast<int>(end) + 1;
}

// The column of the last character of the leftmost match of `wanted` on the line that
// begins after column `scanColumn` and ends by column `lineEnd`; 0 when there is none.
// The upper-cased first character stands at lineEnd while the scan runs, so the scan for
// a candidate needs no bound check; the line is the same afterwards.
int matchOnLine(ViewerLine& line, int scanColumn, int lineEnd, std::string_view wanted) {
  char* chars = line.chars.data();
  const int n = static_cast<int>(wanted.size());
  const char first = static_cast<char>(upcase(wanted[0]));
  const char savedChar = chars[lineEnd - 1];
  int column = scanColumn + 1;
  for (;;) {
    chars[lineEnd - 1] = first;
    while (upcase(chars[column - 1]) != static_cast<std::uint8_t>(first)) ++column;
    chars[lineEnd - 1] = savedChar;
    if (column == lineEnd) return n == 1 && upcase(savedChar) == upcase(first) ? lineEnd : 0;
    int k = 1;
    while (k < n && column + k <= lineEnd && upcase(chars[column + k - 1]) == upcase(wanted[k])) {
      ++k;
    }
    if (k == n) return column + n - 1;
    if (column + k > lineEnd) return 0;
    ++column;
  }
}

}  // namespace

void findCommand(Run& run, ViewerState& s) {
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

void promptFindText(Run& run, const ViewerState& s) {
  Console& con = run.console;
  const int m = s.screenRows / 2;
  con.setAttribute(kBarAttribute);
  putBoxRow(run, s, kBoxColumn, m, " \xC9" + repeated("\xCD", findTextMax + 22) + "\xBB ");
  putBoxRow(run, s, kBoxColumn, m + 1, " \xBA Enter text to find: ");
  if (run.viewer.findText.empty()) {
    putBoxRow(run, s, kFieldColumn, m + 1, repeated("_", findTextMax) + " \xBA ");
  } else {
    redrawFindField(run, s);
  }
  putBoxRow(run, s, kBoxColumn, m + 2, " \xC8" + repeated("\xCD", findTextMax + 22) + "\xBC ");
  con.setCursor(kFieldColumn, m + 1);
  int at = 1;  // where in the text the next character goes, 1 to findTextMax + 1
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
      editField(run, s, at, con.readKey());
    } else if (code == kKeyBackspace) {
      if (at > 1) {
        --at;
        run.viewer.findText.erase(static_cast<std::size_t>(at - 1), 1);
        redrawFindField(run, s);
        con.setCursor(kFieldColumn + at - 1, m + 1);
      }
    } else if (code != kKeyTab) {
      enterCharacter(run, s, at, static_cast<char>(code));
    }
  }

  hideCursor(run.console, run.video);
  repaintRows(run, s, m, 3);
}

void redrawFindField(Run& run, const ViewerState& s) {
  const std::string& text = run.viewer.findText;
  putBoxRow(run, s, kFieldColumn, s.screenRows / 2 + 1,
            text + repeated("_", findTextMax - static_cast<int>(text.size())) + " \xBA ");
}

void searchLines(Run& run, ViewerState& s) {
  ViewerRecords& v = run.viewer;
  const std::string_view wanted = v.findText;
  const int lastLine = v.viewerLineCount;
  int line = s.findPressed || s.foundLine == 0 ? s.topLine : s.foundLine;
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
    const int found = matchOnLine(v.lines[line], scanColumn, lineEnd, wanted);
    if (found > 0) {
      s.foundLine = line;
      s.foundColumn = found;
      showMatch(run, s);
      return;
    }
    s.foundColumn = 0;
  }
  showNotFound(run, s);
}

void showMatch(Run& run, ViewerState& s) {
  const int rows = s.screenRows;
  const int lastLine = run.viewer.viewerLineCount;
  const int offset = s.foundLine - s.topLine;
  if (offset < 0 || offset > rows - 2) {
    if (s.foundLine > contextLines) {
      s.topLine = s.foundLine - contextLines;
      s.bottomLine = s.topLine + rows - 2;
      if (s.bottomLine > lastLine) {
        s.bottomLine = lastLine;
        s.topLine = std::max(1, lastLine - rows + 2);
      }
    } else {
      s.topLine = 1;
      s.bottomLine = std::min(rows - 1, lastLine);
    }
  }
  drawPage(run, s);
  const int n = static_cast<int>(run.viewer.findText.size());
  const std::string_view text = storeLine(run, s.foundLine).text();
  run.console.setAttribute(kBrightAttribute);
  putText(run, s.foundColumn - n + 1, s.foundLine - s.topLine + 1,
          text.substr(static_cast<std::size_t>(s.foundColumn - n), static_cast<std::size_t>(n)));
  run.console.setAttribute(kTextAttribute);
}

void showNotFound(Run& run, ViewerState& s) {
  Console& con = run.console;
  s.notFound = true;
  const int m = s.screenRows / 2;
  const int d = s.foundLine - s.topLine;
  int top = m - 1;
  if (d >= m - 3 && d <= m - 1) {
    top = d + 3;
  } else if (d >= m && d <= m + 2) {
    top = d - 3;
  }
  con.setAttribute(kBarAttribute);
  putBoxRow(run, s, kNotFoundColumn, top, " \xC9" + repeated("\xCD", 27) + "\xBB ");
  putBoxRow(run, s, kNotFoundColumn, top + 1, " \xBA  Text to find not found.  \xBA ");
  putBoxRow(run, s, kNotFoundColumn, top + 2, " \xC8" + repeated("\xCD", 27) + "\xBC ");
  con.setAttribute(kTextAttribute);
  con.setCursor(s.screenColumns, s.screenRows);
  if (con.readKey() == 0) con.readKey();  // a key without a character is taken whole
  repaintRows(run, s, top, 3);
}

}  // namespace gifscrib
