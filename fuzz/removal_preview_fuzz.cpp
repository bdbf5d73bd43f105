// The removal's confirmation over comments of arbitrary content: the header, the preview
// of the comment's beginning and the question, answered with a key that declines. The
// preview alone is also shown for the raw input. Checked: the GIF file is not touched,
// the run goes on (a declined removal is no end) with "Abort chosen.", the preview takes
// the bytes of the comment's first sub-blocks and stays within its ten lines of at most
// 255 characters.
//
// Input: byte0 picks the way (truncation or erasure) and the key that declines; the rest
// follows "GIF89a" 0x21 0xFE in the file, and up to three comments the search for
// all comments finds there are offered for removal.
#include <algorithm>
#include <string>

#include "locate/all_comments.h"
#include "ops/removal.h"
#include "support/fuzz_support.h"

using namespace gifscrib;
using namespace gifscrib::fuzz;

namespace {

// Rows the console has written since it started: those scrolled off and the cursor's.
int rowsUsed(const MemoryConsole& console) {
  return static_cast<int>(console.scrolledRows().size()) + console.cursorRow();
}

void checkPreviewAlone(std::span<const std::uint8_t> data) {
  MemoryConsole console;
  showCommentPreview(console, data);
  // Ten lines of text, each at most 255 characters (four rows), and the row it ends on.
  FUZZ_CHECK(rowsUsed(console) <= 10 * 4 + 1);
  FUZZ_CHECK(console.cursorColumn() >= 1 && console.cursorColumn() <= console.columns());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const InFuzzDirectory inDirectory;
  checkPreviewAlone(std::span(data + 1, std::min<std::size_t>(size - 1, 256)));

  Bytes file = {'G', 'I', 'F', '8', '9', 'a', 0x21, 0xFE};
  file.insert(file.end(), data + 1, data + size);
  writeFile("PIC.GIF", file);
  FuzzRun r;
  r.openGif("PIC.GIF");
  FUZZ_CHECK(r.call(searchAllComments));
  const RemovalWay way = data[0] & 1 ? RemovalWay::truncate : RemovalWay::erase;
  const int declining = data[0] >> 1 == 'y' || data[0] >> 1 == 'Y' ? 'n' : data[0] >> 1;
  const int offered = std::min<int>(r.run.commentTable.commentsFound, 3);
  for (int j = 1; j <= offered; ++j) r.console.pushKeys({declining});
  for (int j = 1; j <= offered; ++j) {
    const CommentSpot spot = r.run.commentTable.spots[j];
    const std::size_t limit = 256;
    const std::vector<std::uint8_t> start = commentDataStart(*r.run.gifFile, spot, limit);
    const ReferenceComment ref = blockComment(file, static_cast<std::size_t>(spot.startOffset));
    FUZZ_CHECK(ref.ok && ref.endOffset == spot.endOffset);
    FUZZ_CHECK(start.size() == std::min(limit, ref.data.size()));
    FUZZ_CHECK(std::equal(start.begin(), start.end(), ref.data.begin()));

    r.run.removalAborted = false;
    bool confirmed = true;
    FUZZ_CHECK(r.call([&](Run& run) { confirmed = confirmRemoval(run, spot, way); }));
    FUZZ_CHECK(!confirmed && r.run.removalAborted);
    FUZZ_CHECK(r.console.rowText(r.console.cursorRow() - 1) == "Abort chosen.");
  }
  FUZZ_CHECK(readFile("PIC.GIF") == file);
  return 0;
}
