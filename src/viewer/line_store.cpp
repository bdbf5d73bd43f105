#include "viewer/line_store.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "gif/sub_blocks.h"

namespace gifscrib {
namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

// One load of one comment: where the next byte goes, and whether the limit stopped it.
class Loader {
 public:
  Loader(Run& run, int textStartLine) : run_(run), v_(run.viewer) {
    line_ = textStartLine;
    sourceLineStart_ = line_;
    v_.viewerLineCount = line_;
  }

  // Takes the data bytes of one sub-block; `following` is the first data byte of the next
  // sub-block (or the byte after the terminator), -1 when the file has none. False when
  // the line limit stopped the load.
  bool take(std::span<const std::uint8_t> data, int following) {
    for (std::size_t j = 0; j < data.size(); ++j) {
      const std::uint8_t c = data[j];
      switch (c) {
        case kBell: run_.console.writeChar(kBell); break;
        case kTab:
          for (int k = 0; k < 8; ++k) {
            if (column_ > kLineWidth && !wrap()) return false;
            place(' ');
          }
          ++v_.charsSinceBreak;
          break;
        case kCarriageReturn: {
          column_ = 1;
          const int next = j + 1 < data.size() ? data[j + 1] : following;
          if (!endLineAtCarriageReturn(next)) return false;
          break;
        }
        case kLineFeed:
          if (!advanceLine()) return false;
          column_ = 1;
          sourceLineStart_ = line_;
          v_.charsSinceBreak = 0;
          break;
        case kBackspace: break;
        default:
          place(static_cast<char>(c));
          ++v_.charsSinceBreak;
          break;
      }
      if (column_ > kLineWidth && !wrap()) return false;
    }
    return true;
  }

  int line() const { return line_; }

 private:
  void place(char c) { v_.lines[line_].chars[column_++ - 1] = c; }

  bool wrap() {
    column_ = 1;
    return advanceLine();
  }

  // The next line; false, with the count left on the last line, when it would pass the limit.
  bool advanceLine() {
    if (line_ + 1 > viewerLineLimit) {
      v_.viewerLineCount = viewerLineLimit;
      return false;
    }
    v_.viewerLineCount = ++line_;
    return true;
  }

  // A CR ends the line only when something was placed since the last line end, the source
  // line has not wrapped, and no LF follows (the LF ends it then). Within a run of CRs the
  // counter is kept, so each further CR leaves one more blank line.
  bool endLineAtCarriageReturn(int next) {
    if (v_.charsSinceBreak == 0 || line_ != sourceLineStart_ || next == kLineFeed) return true;
    if (!advanceLine()) return false;
    sourceLineStart_ = line_;
    if (next != kCarriageReturn) v_.charsSinceBreak = 0;
    return true;
  }

  Run& run_;
  ViewerRecords& v_;
  int line_ = 1;
  int sourceLineStart_ = 1;
  int column_ = 1;
};

}  // namespace

void fillStore(Run& run) {
  for (int line = 1; line <= viewerLineLimit; ++line) setStoreLine(run, line, {});
}

void setStoreLine(Run& run, int line, std::string_view text) {
  ViewerLine& slot = run.viewer.lines[line];
  slot.chars.fill(' ');
  const std::size_t n = std::min<std::size_t>(text.size(), kLineWidth);
  std::copy_n(text.begin(), n, slot.chars.begin());
  slot.length = kLineWidth;
}

const ViewerLine& storeLine(const Run& run, int line) {
  static const ViewerLine kEmpty{};
  if (line < 1 || line > viewerLineLimit + 1) return kEmpty;
  return run.viewer.lines[line];
}

int loadCommentLines(Run& run, std::int64_t commentStart, int textStartLine) {
  ViewerRecords& v = run.viewer;
  File& gif = *run.gifFile;
  Loader loader(run, textStartLine);
  SubBlockCursor blocks(gif, commentStart + 2);
  // The locators only hand over comments whose sub-blocks lie inside the file; a missing
  // size byte ends the run as any failed read does.
  const auto nextBlock = [&] {
    std::optional<SubBlock> block = blocks.next();
    if (!block) subBlocksPastEnd(gif, "read past the end of the file");
    return *block;
  };
  for (SubBlock block = nextBlock(); block.size != 0;) {
    // A CR that ends a sub-block sees what follows: the first data byte after the next
    // size byte.
    const std::optional<std::uint8_t> after = blocks.peek(1);
    if (!loader.take(block.data, after ? *after : -1)) return v.viewerLineCount;
    block = nextBlock();
    if (loader.line() == viewerLineLimit) break;
  }
  while (v.viewerLineCount > 0 && v.lines[v.viewerLineCount].isBlank()) --v.viewerLineCount;
  return v.viewerLineCount;
}

void completeForViewing(Run& run, int screenRows) {
  ViewerRecords& v = run.viewer;
  if (v.viewerLineCount >= viewerLineLimit) {
    const std::string note = " ***********  NOTE: The viewer limit of " +
                             std::to_string(viewerLineLimit) +
                             " lines has been reached  ***********";
    ViewerLine& slot = v.lines[viewerLineLimit];
    slot.chars.fill(' ');
    std::copy(note.begin(), note.end(), slot.chars.begin());
    slot.length = static_cast<std::uint8_t>(note.size());
    v.viewerLineCount = viewerLineLimit;
  } else if (v.viewerLineCount > screenRows - 2) {
    ++v.viewerLineCount;
  }
}

}  // namespace gifscrib
