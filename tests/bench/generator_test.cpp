// The benchmark's GIF generator: exact sizes, comments where they were asked for, image
// data that decodes to exactly its pixels and holds no stray 0x21 0xFE (or holds them at
// the rate of real encoders' data, some passing a comment search's test), and files that
// other GIF readers accept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif_generator.h"
#include "support/temp_dir.h"

namespace gifscrib::gifgen {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Where = CommentRequest::Where;

Bytes generate(const GifPlan& plan, GifLayout* layout = nullptr) {
  Bytes out;
  const GifLayout l = writeGif(
      plan, [&](std::span<const std::uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); });
  if (layout != nullptr) *layout = l;
  return out;
}

int pairCount(const Bytes& bytes) {
  int n = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) n += bytes[i] == 0x21 && bytes[i + 1] == 0xFE;
  return n;
}

// Pixels that LZW data (minimum code size 8) decodes to; -1 when it is not valid LZW
// ending in an end code.
std::int64_t decodedPixels(const Bytes& data) {
  // Only string lengths are kept, as the pixel values don't matter here: a code from 0 to 255
  // stands for one pixel, and a code added later for one pixel more than the code read before it.
  std::vector<std::int64_t> length(4096, 1);
  // 256 clears the table and 257 ends the data, so 258 is the first free code, and 9 bits are
  // needed to hold it.
  int width = 9, next = 258, previous = -1;
  std::int64_t pixels = 0, bit = 0;
  // Goes on only while a whole code is left; data that runs out without code 257 falls through to
  // -1.
  while (bit + width <= static_cast<std::int64_t>(data.size()) * 8) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit)
      code |= ((data[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1) << i;
    if (code == 256) {
      width = 9, next = 258, previous = -1;
      continue;
    }
    if (code == 257) return pixels;
    // A code equal to next names the entry about to be made, which is valid only when there is a
    // previous code to build it from.
    if (code > next || (code == next && previous < 0)) return -1;
    // The entry is made before the pixels are added, so that a code equal to next finds its
    // length: after a clear, the codes 5, 258, 257 give 1 + 2 = 3 pixels. The first code after a
    // clear makes no entry, and a table of 4096 takes no more.
    if (previous >= 0 && next < 4096) {
      length[static_cast<std::size_t>(next)] = length[static_cast<std::size_t>(previous)] + 1;
      ++next;
      // The width grows as soon as the next free code needs another bit: at 512 the codes become
      // 10 bits wide, and they stay at 12 once there.
      if (next == (1 << width) && width < 12) ++width;
    }
    pixels += length[static_cast<std::size_t>(code)];
    previous = code;
  }
  return -1;
}

// What a plain reader finds walking the blocks.
struct Walked {
  // The map sorts by offset, so walking it gives the comments in file order whatever order the
  // plan had.
  std::map<std::int64_t, std::string> comments;  // offset -> text
  std::vector<std::int64_t> images;
  std::int64_t trailer = -1;
  std::string problem;  // empty when every block was sound
};

Walked walk(const Bytes& b) {
  Walked w;
  // 13 bytes of header and screen descriptor, then a colour table of 256 entries of 3 bytes: the
  // first block is at 781.
  std::size_t at = 13 + 768;
  // Appends the data without its length bytes and moves at past the terminator; returns false when
  // the bytes end first. For 3, a, b, c, 0 it appends three bytes and moves on five.
  auto subBlocks = [&](Bytes& into) {
    while (at < b.size() && b[at] != 0) {
      const std::size_t n = b[at++];
      if (at + n > b.size()) return false;
      into.insert(into.end(), b.begin() + static_cast<long>(at),
                  b.begin() + static_cast<long>(at + n));
      at += n;
    }
    return at++ < b.size();
  };
  // The size is tested first, as the other conditions read the bytes. The low three bits of 0xF7
  // are 7, which means 2^8 = 256 colours, the table size the start position relies on.
  if (b.size() < at || std::string(b.begin(), b.begin() + 6) != "GIF89a" || b[10] != 0xF7) {
    w.problem = "header";
    return w;
  }
  while (at < b.size() && w.problem.empty()) {
    const std::size_t start = at;
    Bytes data;
    if (b[at] == 0x3B) {
      w.trailer = static_cast<std::int64_t>(at);
      return w;
    }
    if (b[at] == 0x21 && at + 1 < b.size() && b[at + 1] == 0xFE) {
      at += 2;
      if (!subBlocks(data)) w.problem = "comment cut short";
      w.comments[static_cast<std::int64_t>(start)] = std::string(data.begin(), data.end());
    } else if (b[at] == 0x2C && at + 11 <= b.size()) {
      // Sizes are stored low byte first, and the shift binds tighter than the |: bytes 0x2C 0x01
      // give 44 + 256 = 300.
      const int width = b[at + 5] | b[at + 6] << 8, height = b[at + 7] | b[at + 8] << 8;
      // No local colour table, no interlacing, and minimum code size 8, which decodedPixels takes
      // for granted.
      if (b[at + 9] != 0x00 || b[at + 10] != 0x08) w.problem = "image flags";
      at += 11;
      if (!subBlocks(data)) w.problem = "image cut short";
      if (decodedPixels(data) != static_cast<std::int64_t>(width) * height) {
        w.problem = "image at " + std::to_string(start) + " does not decode to its pixels";
      }
      w.images.push_back(static_cast<std::int64_t>(start));
    } else {
      w.problem = "unknown block at " + std::to_string(start);
    }
  }
  // The loop ended without a problem and without returning at a trailer, so the blocks simply ran
  // out.
  if (w.problem.empty()) w.problem = "no trailer";
  return w;
}

struct LayoutCase {
  const char* name;
  GifPlan plan;
  std::vector<std::int64_t> commentOffsets;
};

const std::int64_t kMiB = 1 << 20;

// Where an end comment with this text lands in a file of size bytes.
std::int64_t endOffset(std::int64_t size, const std::string& text, std::int64_t trailing = 0) {
  // Counts back over the trailing bytes, the trailer byte and the comment: "last" takes 8 bytes,
  // so with 5 trailing bytes in 1 MiB it starts at 1048576 - 5 - 1 - 8 = 1048562.
  return size - trailing - 1 - commentBytes(text);
}

// The expected offsets follow from the sizes: 781 is the first byte after the colour table, and a
// comment with no image in between starts where the one before ends, so "two" is at 781 + 7 = 788.
// The smallest file is header, one image and trailer.
const LayoutCase kLayouts[] = {
    {"one comment near the start", {kMiB, {{Where::afterHeader, 0, "first"}}}, {781}},
    {"near the end, bytes behind the trailer",
     {kMiB, {{Where::beforeTrailer, 0, "last"}}, 5},
     {endOffset(kMiB, "last", 5)}},
    {"several, many images",
     {3 * kMiB + 17,
      {{Where::afterHeader, 0, "a"},
       {Where::atOffset, 100000, std::string(600, 'x')},
       {Where::atOffset, 1500000, "c"},
       {Where::beforeTrailer, 0, "d"}},
      0,
      300,
      200},
     {781, 100000, 1500000, endOffset(3 * kMiB + 17, "d")}},
    {"back to back at both ends",
     {200000,
      {{Where::afterHeader, 0, "one"},
       {Where::afterHeader, 0, "two"},
       {Where::beforeTrailer, 0, "three"},
       {Where::beforeTrailer, 0, "four"}}},
     {781, 781 + commentBytes("one"), endOffset(200000, "four") - commentBytes("three"),
      endOffset(200000, "four")}},
    {"the smallest file", {kHeaderBytes + kMinImageBytes + 1, {}}, {}},
    {"gaps just big enough",
     {kHeaderBytes + 3 * kMinImageBytes + 2 * commentBytes("") + 1,
      {{Where::atOffset, kHeaderBytes + kMinImageBytes, ""},
       {Where::atOffset, kHeaderBytes + 2 * kMinImageBytes + commentBytes(""), ""}}},
     {kHeaderBytes + kMinImageBytes, kHeaderBytes + 2 * kMinImageBytes + commentBytes("")}},
};

TEST(GifGenerator, LaysOutWhatWasAsked) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    GifLayout layout;
    const Bytes bytes = generate(c.plan, &layout);
    ASSERT_EQ(c.plan.size, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(c.commentOffsets, layout.commentOffsets);
    // Planning alone has to give the same offsets as writing.
    EXPECT_EQ(layout.commentOffsets, planGif(c.plan).commentOffsets);

    const Walked w = walk(bytes);
    EXPECT_EQ("", w.problem);
    EXPECT_EQ(layout.imageOffsets, w.images);
    EXPECT_FALSE(w.images.empty());
    EXPECT_EQ(c.plan.size - c.plan.trailingBytes - 1, w.trailer);
    EXPECT_EQ(layout.trailerOffset, w.trailer);
    std::vector<std::string> texts;
    for (const auto& [offset, text] : w.comments) texts.push_back(text);
    std::vector<std::int64_t> offsets;
    for (const auto& [offset, text] : w.comments) offsets.push_back(offset);
    EXPECT_EQ(c.commentOffsets, offsets);
    // Only the comments hold 0x21 0xFE: a comment search finds nothing else.
    EXPECT_EQ(static_cast<int>(c.commentOffsets.size()), pairCount(bytes));
    for (std::int64_t i = 0; i < c.plan.trailingBytes; ++i) {
      EXPECT_EQ(i % 2 == 0 ? 0x00 : 0x1A, bytes[static_cast<std::size_t>(w.trailer + 1 + i)]);
    }
  }
}

TEST(GifGenerator, CommentsHoldTheirTexts) {
  const std::string longText(700, 'L');
  // The requests are not in file order, but the expected texts below are. The 700 characters need
  // three sub-blocks, 255 + 255 + 190, which walk joins again.
  GifPlan plan{kMiB,
               {{Where::atOffset, 4096, longText},
                {Where::afterHeader, 0, "first"},
                {Where::beforeTrailer, 0, ""}}};
  const Walked w = walk(generate(plan));
  ASSERT_EQ("", w.problem);
  std::vector<std::string> texts;
  for (const auto& [offset, text] : w.comments) texts.push_back(text);
  EXPECT_EQ((std::vector<std::string>{"first", longText, ""}), texts);
}

// Every budget from the smallest image up, and around the sizes where the sub-block
// layout changes: the image block is exactly that long and decodes to its pixels.
TEST(ImageData, FillsEveryBudget) {
  std::vector<std::int64_t> budgets;
  for (std::int64_t b = kMinImageBytes; b < 2200; ++b) budgets.push_back(b);
  for (std::int64_t b : {23808 * 2 + 12, 23808 * 3 + 40, 200000, 262144}) budgets.push_back(b);
  for (std::int64_t budget : budgets) {
    SCOPED_TRACE(budget);
    // A header just good enough for walk: the signature and the flag byte it tests, the rest zero.
    Bytes bytes(kHeaderBytes, 0);
    std::copy_n("GIF89a", 6, bytes.begin());
    bytes[10] = 0xF7;
    writeImage(planImage(budget, 40, 300), [&](std::span<const std::uint8_t> b) {
      bytes.insert(bytes.end(), b.begin(), b.end());
    });
    ASSERT_EQ(budget, static_cast<std::int64_t>(bytes.size()) - kHeaderBytes);
    bytes.push_back(0x3B);
    const Walked w = walk(bytes);
    ASSERT_EQ("", w.problem);
    ASSERT_EQ(1u, w.images.size());
    ASSERT_EQ(0, pairCount(bytes));
  }
  EXPECT_THROW(planImage(kMinImageBytes - 1, 40, 300), std::invalid_argument);
}

// Image data with chance pairs: the rate of real encoders' data, about 0.8 % of the pairs
// passing the test a search by pairs makes, the pixels decoding as before, sub-blocks of
// the size asked for, and the real comments where the blocks are.
TEST(ImageData, ChancePairsAtTheRealRate) {
  // Bounds for the pairs per MiB; with the plan's 16 MiB, 10 to 30 means 160 to 480 pairs in the
  // file, and 40 to 70 means 640 to 1120.
  struct RateCase {
    int subBlockSize;
    double fewestPerMiB;
    double mostPerMiB;
  };
  for (const RateCase& c : {RateCase{255, 10, 30}, RateCase{254, 40, 70}}) {
    SCOPED_TRACE(c.subBlockSize);
    GifPlan plan{16 * kMiB, {{Where::afterHeader, 0, "first"}, {Where::beforeTrailer, 0, "last"}}};
    plan.imageData = {true, c.subBlockSize};
    GifLayout layout;
    const Bytes bytes = generate(plan, &layout);
    ASSERT_EQ(plan.size, static_cast<std::int64_t>(bytes.size()));
    const Walked w = walk(bytes);
    ASSERT_EQ("", w.problem);
    EXPECT_EQ((std::vector<std::int64_t>{781, endOffset(plan.size, "last")}), [&] {
      std::vector<std::int64_t> offsets;
      for (const auto& [offset, text] : w.comments) offsets.push_back(offset);
      return offsets;
    }());

    // Every pair outside the two comments lies in image data.
    std::int64_t pairs = 0;
    std::int64_t passing = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
      if (bytes[i] != 0x21 || bytes[i + 1] != 0xFE ||
          w.comments.contains(static_cast<std::int64_t>(i)))
        continue;
      ++pairs;
      // A pair that cannot be decided before the bytes end counts as not passing.
      passing += pairPassesTheOldTest(bytes, i).value_or(false) ? 1 : 0;
    }
    EXPECT_EQ(layout.chancePairs.pairs, pairs);
    EXPECT_EQ(layout.chancePairs.passing, passing);
    EXPECT_GE(pairs, c.fewestPerMiB * 16);
    EXPECT_LE(pairs, c.mostPerMiB * 16);
    EXPECT_GE(passing, 1);
    // The percentages are compared in whole numbers, without a division: 1000 pairs need 4 to 15
    // passing ones.
    EXPECT_GE(passing * 1000, pairs * 4);   // 0.4 % at least
    EXPECT_LE(passing * 1000, pairs * 15);  // 1.5 % at most

    // Full sub-blocks of the size asked for, in the first image.
    const std::size_t first = static_cast<std::size_t>(w.images.front()) + 11;
    // first is past the 10 descriptor bytes and the code size, on the first length byte; the next
    // length byte lies one sub-block and one byte further.
    EXPECT_EQ(c.subBlockSize, bytes[first]);
    EXPECT_EQ(c.subBlockSize, bytes[first + static_cast<std::size_t>(c.subBlockSize) + 1]);
  }
}

// The test has three results: true, false, and no value when the bytes end before it can be
// decided. The first case has length 2, the data a and 0, the terminator and the byte 7 behind it;
// the last one ends at its terminator and stays undecided.
TEST(ImageData, PassingPairsDecidedByTheirBytes) {
  const Bytes passes{0x21, 0xFE, 2, 'a', 0, 0, 7};           // a last data byte 0x00 is allowed
  const Bytes empty{0x21, 0xFE, 0, 0, 9};                    // the empty form
  const Bytes zeroInside{0x21, 0xFE, 3, 'a', 0, 'b', 0, 1};  // 0x00 inside the data
  const Bytes undecided{0x21, 0xFE, 5, 'a', 'b'};            // runs past the end
  const Bytes nothingAfter{0x21, 0xFE, 1, 'a', 0};           // no byte after the terminator
  EXPECT_EQ(std::optional<bool>(true), pairPassesTheOldTest(passes, 0));
  EXPECT_EQ(std::optional<bool>(true), pairPassesTheOldTest(empty, 0));
  EXPECT_EQ(std::optional<bool>(false), pairPassesTheOldTest(zeroInside, 0));
  EXPECT_EQ(std::nullopt, pairPassesTheOldTest(undecided, 0));
  EXPECT_EQ(std::nullopt, pairPassesTheOldTest(nothingAfter, 0));
}

struct RefusedCase {
  const char* name;
  GifPlan plan;
};

// The first plan lacks the one byte for the trailer. "abc" at 5000 takes 7 bytes, up to 5006, so a
// comment at 5003 falls inside it; "x" needs 5 bytes, more than the 3 left at kMiB - 3. A width of
// 70000 doesn't fit the format's 16 bits, which end at 65535.
const RefusedCase kRefused[] = {
    {"too small for an image", {kHeaderBytes + kMinImageBytes, {}}},
    {"gap too small before a comment", {kMiB, {{Where::atOffset, kHeaderBytes + 5, "x"}}}},
    {"comment over the header", {kMiB, {{Where::atOffset, 100, "x"}}}},
    {"comments overlap", {kMiB, {{Where::atOffset, 5000, "abc"}, {Where::atOffset, 5003, "x"}}}},
    {"comment past the trailer", {kMiB, {{Where::atOffset, kMiB - 3, "x"}}}},
    {"no room left for an image",
     {kHeaderBytes + commentBytes("x") + 1, {{Where::afterHeader, 0, "x"}}}},
    {"trailing bytes take the room", {kMiB, {}, kMiB - kHeaderBytes}},
    {"frame too large", {kMiB, {}, 0, 70000, 10}},
    {"sub-blocks of 200", {kMiB, {}, 0, 2048, 2048, {true, 200}}},
    {"sub-blocks of 254 without chance pairs", {kMiB, {}, 0, 2048, 2048, {false, 254}}},
};

TEST(GifGenerator, RefusesPlansItCannotMeet) {
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(planGif(c.plan), std::invalid_argument);
    test::TempDir dir;
    // The plan has to be refused before the file is created, or X.GIF would be left behind.
    EXPECT_THROW(writeGifFile(c.plan, dir.file("X.GIF")), std::invalid_argument);
    EXPECT_FALSE(dir.exists("X.GIF"));
  }
}

// Files past 4 GiB: the bytes are only looked at where the comments should be.
TEST(GifGenerator, OffsetsPastFourGiB) {
  const std::int64_t gib = std::int64_t{1} << 30;
  GifPlan plan{5 * gib + 3,
               {{Where::atOffset, 2 * gib + 1, "past 2 GiB"},
                {Where::atOffset, 4 * gib + 12345, "past 4 GiB"},
                {Where::beforeTrailer, 0, "at the end"}},
               2};
  const std::vector<std::int64_t> planned = planGif(plan).commentOffsets;
  std::int64_t written = 0;
  std::map<std::int64_t, Bytes> seen;  // offset -> the first bytes there
  // Keeps at most 16 bytes per comment rather than 5 GiB; written is the file offset of the
  // current piece, so offset - written is the place inside it.
  const GifLayout layout = writeGif(plan, [&](std::span<const std::uint8_t> b) {
    for (std::int64_t offset : planned) {
      if (offset >= written && offset < written + static_cast<std::int64_t>(b.size())) {
        const auto from = b.begin() + (offset - written);
        seen[offset] = Bytes(from, from + std::min<std::ptrdiff_t>(16, b.end() - from));
      }
    }
    written += static_cast<std::int64_t>(b.size());
  });
  EXPECT_EQ(plan.size, written);
  // The last comment ends 3 bytes before the end of the file: one for the trailer, two for the
  // trailing bytes.
  EXPECT_EQ((std::vector<std::int64_t>{2 * gib + 1, 4 * gib + 12345,
                                       plan.size - 3 - commentBytes("at the end")}),
            layout.commentOffsets);
  // This plan lists its comments in file order, so index i means the same comment in both. Bytes 3
  // to 7 are the first five characters, after the two-byte introducer and a length byte.
  for (std::size_t i = 0; i < layout.commentOffsets.size(); ++i) {
    const Bytes& b = seen[layout.commentOffsets[i]];
    ASSERT_GE(b.size(), 8u);
    EXPECT_EQ(0x21, b[0]);
    EXPECT_EQ(0xFE, b[1]);
    EXPECT_EQ(plan.comments[i].text.substr(0, 5), std::string(b.begin() + 3, b.begin() + 8));
  }
}

bool haveTool(const char* name) {
  // The shell's command -v returns 0 when it finds the tool; its output is dropped.
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(GifGenerator, OtherReadersAcceptIt) {
  if (!haveTool("giftext") || !haveTool("gifsicle")) GTEST_SKIP() << "giftext or gifsicle missing";
  for (const ImageData data : {ImageData{}, ImageData{true, 255}, ImageData{true, 254}}) {
    SCOPED_TRACE(data.subBlockSize + (data.chancePairs ? 1000 : 0));
    test::TempDir dir;
    GifPlan plan{1000000,
                 {{Where::afterHeader, 0, "one"},
                  {Where::atOffset, 500000, "two"},
                  {Where::beforeTrailer, 0, "three"}},
                 4,
                 400,
                 1000,
                 data};
    writeGifFile(plan, dir.file("BIG.GIF"));
    const std::string gif = dir.file("BIG.GIF");
    // -p decodes every pixel; both fail on defective image data.
    EXPECT_EQ(0, std::system(("giftext -p " + gif + " >/dev/null 2>&1").c_str()));
    EXPECT_EQ(
        0, std::system(("gifsicle --no-warnings --resize 8x8 " + gif + " -o /dev/null").c_str()));
    const std::string listed = dir.file("listed.txt");
    ASSERT_EQ(0, std::system(("gifsicle -I " + gif + " > " + listed).c_str()));
    const Bytes text = dir.read("listed.txt");
    const std::string info(text.begin(), text.end());
    for (const char* comment : {"one", "two", "three"}) {
      EXPECT_NE(std::string::npos, info.find(std::string("comment ") + comment)) << info;
    }
    std::size_t comments = 0;  // and no others
    for (std::size_t at = info.find("comment "); at != std::string::npos;
         at = info.find("comment ", at + 1))
      ++comments;
    EXPECT_EQ(3u, comments) << info;
  }
}

TEST(GifDirectory, SmallFilesSomeWithComments) {
  test::TempDir dir;
  const std::vector<SmallGif> files = writeGifDirectory({12, 3000}, dir.file("many"));
  std::vector<std::string> names;
  int withComments = 0;
  for (const SmallGif& f : files) {
    SCOPED_TRACE(f.name);
    names.push_back(f.name);
    const Bytes bytes = dir.read("many/" + f.name);
    EXPECT_EQ(f.size, static_cast<std::int64_t>(bytes.size()));
    EXPECT_GE(f.size, 1500);
    EXPECT_LE(f.size, 4500);
    const Walked w = walk(bytes);
    EXPECT_EQ("", w.problem);
    EXPECT_EQ(f.comments, static_cast<int>(w.comments.size()));
    // One pair per comment means that the image data holds none.
    EXPECT_EQ(f.comments, pairCount(bytes));
    withComments += f.comments > 0;
  }
  EXPECT_EQ("G0000001.GIF", names.front());
  EXPECT_EQ("G0000012.GIF", names.back());
  EXPECT_EQ(9, withComments);
  std::vector<std::string> onDisk;
  // Directory iteration has no fixed order, so the names are sorted before comparing; the
  // zero-padded numbers keep their order in that sort. Equality also shows that the directory
  // holds nothing else.
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("many"))) {
    onDisk.push_back(entry.path().filename().string());
  }
  std::sort(onDisk.begin(), onDisk.end());
  EXPECT_EQ(names, onDisk);
}

}  // namespace
}  // namespace gifscrib::gifgen
