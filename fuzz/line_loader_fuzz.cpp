// The viewer's line loader over comments of arbitrary content, loaded one after another
// into one store as the all-comments view does. Checked: the store stays within its 700
// lines, every character of the text lands in it in order (when no CR can send the
// column back), the bell rings for the first BEL of the view only (later ones are characters), and
// the line count ends on the last non-blank line.
//
// Input: byte0 is the carried-over character count, byte1 and byte2 choose the line the
// first text starts on; the rest follows "GIF89a" 0x21 0xFE in the file, and every
// comment the search for all comments finds there is loaded.
#include <algorithm>

#include "locate/all_comments.h"
#include "support/fuzz_support.h"
#include "viewer/line_store.h"

using namespace gifscrib;
using namespace gifscrib::fuzz;

namespace {

bool isLayoutByte(std::uint8_t b) { return b == 8 || b == 9 || b == 10 || b == 13 || b == ' '; }

// The characters of lines first..last that are not blanks, in reading order.
FUZZ_CHECKER Bytes storedText(const Run& run, int first, int last) {
  Bytes text;
  for (int line = first; line <= last; ++line) {
    for (char c : storeLine(run, line).text()) {
      if (c != ' ') text.push_back(static_cast<std::uint8_t>(c));
    }
  }
  return text;
}

// rung: whether the view's bell had rung before this load; afterwards whether it has.
FUZZ_CHECKER void checkLoad(FuzzRun& r, const Bytes& data, int startLine, int bellsBefore,
                            bool& rung) {
  const ViewerRecords& v = r.run.viewer;
  FUZZ_CHECK(v.viewerLineCount >= 0 && v.viewerLineCount <= viewerLineLimit);

  Bytes expected;
  bool ringsHere = false;
  for (std::uint8_t b : data) {
    if (b == 7 && !rung && !ringsHere) {
      ringsHere = true;  // the view's one bell: no character
    } else if (!isLayoutByte(b)) {
      expected.push_back(b);
    }
  }
  // Each byte takes at most one new line: the text ends by lastLine, and a short one
  // cannot reach the limit.
  const int lastLine = static_cast<int>(
      std::min<std::int64_t>(viewerLineLimit, startLine + static_cast<std::int64_t>(data.size())));
  const bool belowLimit = lastLine < viewerLineLimit;
  const Bytes stored = storedText(r.run, startLine, lastLine);
  const bool noCarriageReturn = std::find(data.begin(), data.end(), 13) == data.end();
  if (noCarriageReturn) {
    FUZZ_CHECK(stored.size() <= expected.size());
    FUZZ_CHECK(std::equal(stored.begin(), stored.end(), expected.begin()));
    if (belowLimit) FUZZ_CHECK(stored.size() == expected.size());
  } else {
    FUZZ_CHECK(stored.size() <= expected.size());  // a CR may write over a line's start
  }
  FUZZ_CHECK(r.console.bellCount() - bellsBefore <= (rung ? 0 : 1));
  rung = v.bellRung;
  if (belowLimit) {
    FUZZ_CHECK(r.console.bellCount() - bellsBefore == (ringsHere ? 1 : 0));
    FUZZ_CHECK(v.viewerLineCount == 0 || !v.lines[v.viewerLineCount].isBlank());
    for (int line = v.viewerLineCount + 1; line <= lastLine; ++line)
      FUZZ_CHECK(v.lines[line].isBlank());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return -1;
  const InFuzzDirectory inDirectory;
  Bytes file = {'G', 'I', 'F', '8', '9', 'a', 0x21, 0xFE};
  file.insert(file.end(), data + 3, data + size);
  writeFile("PIC.GIF", file);

  FuzzRun r;
  r.openGif("PIC.GIF");
  FUZZ_CHECK(r.call(searchAllComments));
  const CommentTable& table = r.run.commentTable;
  ViewerRecords& v = r.run.viewer;
  fillStore(r.run);
  v.charsSinceBreak = data[0];
  int startLine = 1 + (data[1] << 8 | data[2]) % viewerLineLimit;
  bool rung = false;
  for (int j = 1; j <= std::min<int>(table.commentsFound, 9) && startLine < viewerLineLimit; ++j) {
    const CommentSpot& spot = table.spots[j];
    const ReferenceComment ref = blockComment(file, static_cast<std::size_t>(spot.startOffset));
    FUZZ_CHECK(ref.ok && ref.endOffset == spot.endOffset);
    const int bellsBefore = r.console.bellCount();
    FUZZ_CHECK(r.call([&](Run& run) { loadCommentLines(run, spot.startOffset, startLine); }));
    checkLoad(r, ref.data, startLine, bellsBefore, rung);
    startLine = v.viewerLineCount + 5;
  }
  completeForViewing(r.run, r.console.rows());
  FUZZ_CHECK(v.viewerLineCount >= 0 && v.viewerLineCount <= viewerLineLimit);
  FUZZ_CHECK(v.lines[viewerLineLimit + 1].length == 0);
  for (int line = 1; line < viewerLineLimit; ++line) FUZZ_CHECK(v.lines[line].length == kLineWidth);
  return 0;
}
