// The two comment searches and the block validation over arbitrary file contents. Both
// searches are held to a reference worked out on the bytes in memory: the backward search
// finds the highest valid comment and judges what follows it, the forward search finds
// the first ten valid comments in file order, and neither changes the file.
//
// Input: three control bytes, then the file. With the top bit of the first byte set,
// ((byte0 & 0x7F) << 8 | byte1) zero bytes are put into the file at a place chosen by
// byte2, so that small inputs reach across the searches' 10240-byte chunk seams.
#include <algorithm>
#include <cstring>
#include <optional>

#include "locate/all_comments.h"
#include "locate/last_comment.h"
#include "support/fuzz_support.h"

using namespace gifscrib;
using namespace gifscrib::fuzz;

namespace {

constexpr std::size_t kFirstOffset = 6;

Bytes fileFromInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return Bytes(data, data + size);
  Bytes file(data + 3, data + size);
  if (data[0] & 0x80) {
    const std::size_t pad = static_cast<std::size_t>((data[0] & 0x7F) << 8 | data[1]);
    const std::size_t at =
        std::max(std::min(file.size(), kFirstOffset), file.size() * data[2] / 255);
    file.insert(file.begin() + static_cast<long>(at), pad, 0x00);
  }
  return file;
}

FUZZ_CHECKER std::vector<std::size_t> validCandidates(const Bytes& file) {
  std::vector<std::size_t> found;
  if (file.size() < kFirstOffset + 2) return found;
  const std::uint8_t* begin = file.data();
  const std::uint8_t* end = begin + file.size() - 1;  // a pair needs the byte after its 0x21
  for (const std::uint8_t* p = begin + kFirstOffset;
       (p = static_cast<const std::uint8_t*>(
            std::memchr(p, 0x21, static_cast<std::size_t>(end - p)))) != nullptr;
       ++p) {
    const std::size_t i = static_cast<std::size_t>(p - begin);
    if (p[1] == 0xFE && referenceComment(file, i).ok) found.push_back(i);
  }
  return found;
}

// What follows the last comment: nullopt when the file ends abnormally there, otherwise
// whether only 0x00s, the trailer and 0x00/0x1A filler follow.
FUZZ_CHECKER std::optional<bool> referenceTrail(const Bytes& file, std::size_t endOffset) {
  std::size_t p = endOffset + 1;
  while (p < file.size() && file[p] == 0x00) ++p;
  if (p == file.size()) return std::nullopt;
  if (file[p] != 0x3B) {
    if (p == file.size() - 1) return std::nullopt;
    return false;
  }
  return std::all_of(file.begin() + static_cast<long>(p) + 1, file.end(),
                     [](std::uint8_t b) { return b == 0x00 || b == 0x1A; });
}

FUZZ_CHECKER void checkSpot(const Bytes& file, const CommentSpot& spot) {
  const ReferenceComment ref = referenceComment(file, static_cast<std::size_t>(spot.startOffset));
  FUZZ_CHECK(ref.ok);
  FUZZ_CHECK(spot.endOffset == ref.endOffset);
  FUZZ_CHECK(spot.blank == (ref.blank ? 1 : 0));
}

void checkLastComment(const Bytes& file, const std::vector<std::size_t>& valid) {
  FuzzRun r;
  r.openGif("PIC.GIF");
  const bool returned = r.call(findLastComment);
  FUZZ_CHECK(r.exitCode == 0 && r.report.empty());
  const CommentSpot& spot = r.run.lastComment;
  if (valid.empty()) {
    FUZZ_CHECK(returned && spot.startOffset == 0);
    return;
  }
  FUZZ_CHECK(spot.startOffset == static_cast<std::int64_t>(valid.back()));
  checkSpot(file, spot);
  const std::optional<bool> trail = referenceTrail(file, static_cast<std::size_t>(spot.endOffset));
  FUZZ_CHECK(returned == trail.has_value());
  if (trail) FUZZ_CHECK(spot.beforeTrailer == (*trail ? 1 : 0));
}

void checkAllComments(const Bytes& file, const std::vector<std::size_t>& valid) {
  FuzzRun r;
  r.openGif("PIC.GIF");
  FUZZ_CHECK(r.call(findAllComments));
  const CommentTable& table = r.run.commentTable;
  FUZZ_CHECK(table.commentsFound == std::min<std::size_t>(valid.size(), 10));
  for (int i = 1; i <= table.commentsFound; ++i) {
    FUZZ_CHECK(table.spots[i].startOffset == static_cast<std::int64_t>(valid[i - 1]));
    checkSpot(file, table.spots[i]);
  }
  r.call(table.commentsFound == 0 ? reportNoComments : reportCommentCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InFuzzDirectory inDirectory;
  const Bytes file = fileFromInput(data, size);
  writeFile("PIC.GIF", file);
  const std::vector<std::size_t> valid = validCandidates(file);
  checkLastComment(file, valid);
  checkAllComments(file, valid);
  FUZZ_CHECK(readFile("PIC.GIF") == file);  // the searches only read
  return 0;
}
