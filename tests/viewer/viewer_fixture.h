// A run set up for the viewer's tests: a GIF written to a temporary directory and opened
// into run.gifFile, a memory console whose key reads can be watched, and helpers to fill
// and read the line store.
#pragma once
#include <string>
#include <vector>

#include "platform/file.h"
#include "run/run.h"
#include "screen/console_memory.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"
#include "viewer/line_store.h"

namespace gifscrib::test {

// What the screen showed when a key was read: the moment the program waits.
struct KeyMoment {
  std::vector<std::string> rows;  // rowText of every row
  std::vector<Cell> cells;
  int cursorColumn = 0;
  int cursorRow = 0;
  std::uint16_t cursorShape = 0;
  int changes = 0;  // console changes counted up to this read
  Cell at(int column, int row, int columns = 80) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
};

class WatchedConsole : public MemoryConsole {
 public:
  using MemoryConsole::MemoryConsole;
  int readKey() override {
    KeyMoment moment;
    for (int r = 1; r <= rows(); ++r) moment.rows.push_back(rowText(r));
    moment.cells.assign(cells().begin(), cells().end());
    moment.cursorColumn = cursorColumn();
    moment.cursorRow = cursorRow();
    moment.cursorShape = cursorShape();
    moment.changes = changes_;
    moments.push_back(std::move(moment));
    return MemoryConsole::readKey();
  }
  std::vector<KeyMoment> moments;

 protected:
  void changed() override { ++changes_; }

 private:
  int changes_ = 0;
};

inline std::string trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

// "line 1" to "line <count>".
inline std::vector<std::string> numberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

struct ViewerFixture {
  explicit ViewerFixture(int columns = 80, int rows = 25) : console(columns, rows) {}

  // Writes PIC.GIF and opens it for reading and writing into run.gifFile.
  void openGif(const GifBuilder& gif) {
    dir.write("PIC.GIF", gif.bytes());
    run.gifFile = File::openReadWrite("PIC.GIF");
  }

  // A store of `count` lines with the given texts on lines 1, 2, ... (blank lines after).
  void setStore(const std::vector<std::string>& texts) {
    fillStore(run);
    for (std::size_t i = 0; i < texts.size(); ++i)
      setStoreLine(run, static_cast<int>(i) + 1, texts[i]);
    run.viewer.viewerLineCount = static_cast<int>(texts.size());
  }

  // Store lines from..to as text, trailing blanks dropped.
  std::vector<std::string> storeText(int from, int to) const {
    std::vector<std::string> out;
    for (int line = from; line <= to; ++line) out.push_back(trimmed(run.viewer.lines[line].text()));
    return out;
  }

  TempDir dir;
  WatchedConsole console;
  Run run{console, {}};
};

}  // namespace gifscrib::test
