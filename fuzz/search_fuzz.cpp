// The two comment searches and the block validation over arbitrary file contents. Both
// searches are held to a reference worked out on the bytes in memory: the comments are
// those where the file's blocks put them, followed from the logical screen; from a byte
// that starts no block, a block cut short by the end, or the trailer on, every 0x21 0xFE
// pair that validates is one, and right behind such a comment the blocks are followed
// again (except after a block cut short, whose bytes run to the end of the file). The search
// for the last comment finds the last of that list and judges what follows it, the search for
// all comments the first ten, and neither changes the file.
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

struct ListedComment {
  std::size_t start;
  std::size_t end;  // the terminator
  bool blank;
};

FUZZ_CHECKER std::size_t colourTable(std::uint8_t packed) {
  return (packed & 0x80) ? 3 * (std::size_t{2} << (packed & 0x07)) : 0;
}

FUZZ_CHECKER bool blankByte(std::uint8_t b) {
  return b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == 26 || b == 32;
}

// The comment list, plainly: blocks while they can be followed, valid pairs elsewhere.
FUZZ_CHECKER std::vector<ListedComment> referenceList(const Bytes& file) {
  std::vector<ListedComment> list;
  const std::size_t size = file.size();
  std::size_t p = 0;
  bool blocks = false;
  bool cut = true;  // a logical screen or colour table cut short
  std::size_t pairsFrom = kFirstOffset;
  if (size >= 13 && 13 + colourTable(file[10]) <= size) {
    blocks = true;
    cut = false;
    p = 13 + colourTable(file[10]);
  }
  for (;;) {
    if (blocks) {
      if (p == size) return list;
      const std::uint8_t x = file[p];
      if (x == 0x00) {
        ++p;
        continue;
      }
      std::size_t q;  // the first size byte
      if (x == 0x21 && p + 1 < size) {
        q = p + 2;
      } else if (x == 0x2C && p + 9 < size) {
        q = p + 10 + colourTable(file[p + 9]) + 1;
      } else {
        blocks = false;
        cut = x == 0x21 || x == 0x2C;  // a block without its label or descriptor
        pairsFrom = x == 0x3B ? p + 1 : p;
        continue;
      }
      bool blank = true;
      std::size_t t = q;
      while (t < size && file[t] != 0) {
        for (std::size_t k = t + 1; k <= t + file[t] && k < size; ++k)
          blank = blank && blankByte(file[k]);
        t += 1 + file[t];
      }
      if (t >= size) {
        blocks = false;
        cut = true;
        pairsFrom = p;
        continue;
      }
      if (x == 0x21 && file[p + 1] == 0xFE) {
        if (t > q) {
          list.push_back({p, t, blank});
        } else if (t + 1 < size && file[t + 1] == 0x00) {
          list.push_back({p, t + 1, true});  // the empty form 21 FE 00 00
        }
      }
      p = t + 1;
      continue;
    }
    std::size_t i = pairsFrom;
    for (; i + 1 < size; ++i) {
      if (file[i] != 0x21 || file[i + 1] != 0xFE) continue;
      const ReferenceComment ref = pairComment(file, i);
      if (!ref.ok) continue;
      list.push_back({i, static_cast<std::size_t>(ref.endOffset), ref.blank});
      break;
    }
    if (i + 1 >= size) return list;
    if (cut) {
      pairsFrom = i + 2;  // as everywhere the pair rule holds to the end: pairs in its text too
      continue;
    }
    blocks = true;
    p = list.back().end + 1;
  }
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

FUZZ_CHECKER void checkSpot(const CommentSpot& spot, const ListedComment& listed) {
  FUZZ_CHECK(spot.startOffset == static_cast<std::int64_t>(listed.start));
  FUZZ_CHECK(spot.endOffset == static_cast<std::int64_t>(listed.end));
  FUZZ_CHECK(spot.blank == (listed.blank ? 1 : 0));
}

void checkLastComment(const Bytes& file, const std::vector<ListedComment>& list) {
  FuzzRun r;
  r.openGif("PIC.GIF");
  const bool returned = r.call(findLastComment);
  FUZZ_CHECK(r.endedCleanly());
  const CommentSpot& spot = r.run.lastComment;
  if (list.empty()) {
    FUZZ_CHECK(returned && spot.startOffset == 0);
    return;
  }
  checkSpot(spot, list.back());
  const std::optional<bool> trail = referenceTrail(file, list.back().end);
  FUZZ_CHECK(returned == trail.has_value());
  if (trail) FUZZ_CHECK(spot.beforeTrailer == (*trail ? 1 : 0));
}

void checkAllComments(const std::vector<ListedComment>& list) {
  FuzzRun r;
  r.openGif("PIC.GIF");
  FUZZ_CHECK(r.call(findAllComments));
  const CommentTable& table = r.run.commentTable;
  FUZZ_CHECK(table.commentsFound == std::min<std::size_t>(list.size(), 10));
  for (int i = 1; i <= table.commentsFound; ++i) checkSpot(table.spots[i], list[i - 1]);
  r.call(table.commentsFound == 0 ? reportNoComments : reportCommentCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InFuzzDirectory inDirectory;
  const Bytes file = fileFromInput(data, size);
  writeFile("PIC.GIF", file);
  const std::vector<ListedComment> list = referenceList(file);
  checkLastComment(file, list);
  checkAllComments(list);
  FUZZ_CHECK(readFile("PIC.GIF") == file);  // the searches only read
  return 0;
}
