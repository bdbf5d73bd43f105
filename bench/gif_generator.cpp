/*
 * Turns a plan into a GIF byte stream of an exact size. layOut first checks the plan and fixes
 * comments and gaps as a list of items in file order; writeGif and layoutOf then walk that same
 * list and split each gap with imageBudgets, so the offsets reported are those of the bytes
 * written. The items point to texts inside the plan, which must outlive them. writeGifFile puts a
 * file behind the sink, and the directory functions derive many small plans and send each through
 * it.
 */
#include "gif_generator.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace gifscrib::gifgen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A comment placed, or a gap between two fixed blocks that images fill.
struct Item {
  enum class Kind { comment, gap };
  Kind kind = Kind::gap;
  std::int64_t offset = 0;
  std::int64_t bytes = 0;
  const std::string* text = nullptr;
};

std::string at(std::int64_t offset) { return " at offset " + std::to_string(offset); }

void checkFrame(const GifPlan& plan) {
  if (plan.frameWidth < 1 || plan.frameWidth > 65535 || plan.frameHeight < 1 ||
      plan.frameHeight > 65535) {
    throw std::invalid_argument("frame dimensions must lie in 1..65535");
  }
  // Dimensions are stored low byte first, so the width's high byte touches the height's low byte.
  // A frame of 8448 x 254 (0x2100, 0x00FE) would give 00 21 FE 00, which a scan could take for a
  // comment's introducer.
  if ((plan.frameWidth >> 8) == 0x21 && (plan.frameHeight & 0xFF) == 0xFE) {
    throw std::invalid_argument("this frame size would put 0x21 0xFE into the header");
  }
  checkImageData(plan.imageData);
}

std::vector<Item> layOut(const GifPlan& plan) {
  checkFrame(plan);
  if (plan.trailingBytes < 0) throw std::invalid_argument("negative count of trailing bytes");
  const std::int64_t trailer = plan.size - plan.trailingBytes - 1;
  if (trailer < kHeaderBytes + kMinImageBytes) {
    throw std::invalid_argument("a GIF of " + std::to_string(plan.size) + " bytes with " +
                                std::to_string(plan.trailingBytes) +
                                " trailing bytes has no room for an image");
  }

  std::vector<Item> comments;
  std::int64_t front = kHeaderBytes;
  for (const CommentRequest& c : plan.comments) {
    if (c.where != CommentRequest::Where::afterHeader) continue;
    comments.push_back({Item::Kind::comment, front, commentBytes(c.text), &c.text});
    front += comments.back().bytes;
  }
  // Walks the requests from last to first, each ending where the one placed before it begins, so
  // that these comments stand in the file in the order they were asked for.
  std::int64_t back = trailer;
  for (auto c = plan.comments.rbegin(); c != plan.comments.rend(); ++c) {
    if (c->where != CommentRequest::Where::beforeTrailer) continue;
    back -= commentBytes(c->text);
    comments.push_back({Item::Kind::comment, back, commentBytes(c->text), &c->text});
  }
  for (const CommentRequest& c : plan.comments) {
    if (c.where == CommentRequest::Where::atOffset) {
      comments.push_back({Item::Kind::comment, c.offset, commentBytes(c.text), &c.text});
    }
  }
  std::stable_sort(comments.begin(), comments.end(),
                   [](const Item& a, const Item& b) { return a.offset < b.offset; });

  std::vector<Item> items;
  std::int64_t next = kHeaderBytes;  // first byte not yet laid out
  bool anyImage = false;
  auto fill = [&](std::int64_t upTo) {
    const std::int64_t gap = upTo - next;
    if (gap > 0 && gap < kMinImageBytes) {
      throw std::invalid_argument("a gap of " + std::to_string(gap) + " bytes" + at(next) +
                                  " is too small for an image (at least " +
                                  std::to_string(kMinImageBytes) + ")");
    }
    if (gap > 0) {
      items.push_back({Item::Kind::gap, next, gap, nullptr});
      anyImage = true;
    }
  };
  for (const Item& c : comments) {
    // A comment takes at least 3 bytes, so two at the same offset are caught here as well.
    if (c.offset < next) {
      throw std::invalid_argument("a comment" + at(c.offset) +
                                  " overlaps the header or another comment");
    }
    if (c.offset + c.bytes > trailer) {
      throw std::invalid_argument("a comment" + at(c.offset) + " runs past the trailer" +
                                  at(trailer));
    }
    fill(c.offset);
    items.push_back(c);
    next = c.offset + c.bytes;
  }
  fill(trailer);
  if (!anyImage) throw std::invalid_argument("the comments leave no room for an image");
  return items;
}

// The image budgets of one gap: full frames, the last one taking the rest.
std::vector<std::int64_t> imageBudgets(std::int64_t gap, const GifPlan& plan) {
  const std::int64_t full = imageBytes(plan.frameWidth, plan.frameHeight, plan.imageData);
  std::vector<std::int64_t> budgets;
  if (gap <= full) return {gap};
  // Rounds up, so the last budget lies in 1..full. With full = 1000 and a gap of 2005, count is 3
  // and the last is 5: too small for an image, so it grows to 17 and the one before it shrinks to
  // 988. The sum stays 2005, as the block after the gap has a fixed offset.
  const std::int64_t count = (gap + full - 1) / full;
  budgets.assign(static_cast<std::size_t>(count - 1), full);
  std::int64_t last = gap - (count - 1) * full;
  if (last < kMinImageBytes) {
    budgets.back() -= kMinImageBytes - last;
    last = kMinImageBytes;
  }
  budgets.push_back(last);
  return budgets;
}

// Must return exactly kHeaderBytes, as layOut counts offsets from there: 6 + 7 bytes and 256
// entries of 3, 781 in all.
Bytes headerBytes(const GifPlan& plan) {
  Bytes h{'G', 'I', 'F', '8', '9', 'a'};
  h.push_back(static_cast<std::uint8_t>(plan.frameWidth & 0xFF));
  h.push_back(static_cast<std::uint8_t>(plan.frameWidth >> 8));
  h.push_back(static_cast<std::uint8_t>(plan.frameHeight & 0xFF));
  h.push_back(static_cast<std::uint8_t>(plan.frameHeight >> 8));
  h.push_back(0xF7);  // global colour table of 256 entries, 8 bits per primary
  h.push_back(0x00);  // background colour
  h.push_back(0x00);  // no aspect ratio
  for (int i = 0; i < 256; ++i) h.insert(h.end(), 3, static_cast<std::uint8_t>(i));
  return h;
}

// Splits the text into sub-blocks of at most 255 bytes, as their length is a single byte. The
// result must be as long as commentBytes says: 300 characters give 255 and 45, so 2 + 256 + 46 + 1
// = 305 bytes. An empty text leaves just 21 FE 00.
Bytes commentBlock(const std::string& text) {
  Bytes b{0x21, 0xFE};
  for (std::size_t from = 0; from < text.size(); from += 255) {
    const std::size_t n = std::min<std::size_t>(255, text.size() - from);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), text.begin() + static_cast<long>(from),
             text.begin() + static_cast<long>(from + n));
  }
  b.push_back(0x00);
  return b;
}

GifLayout layoutOf(const GifPlan& plan, const std::vector<Item>& items) {
  GifLayout layout;
  for (const Item& item : items) {
    if (item.kind == Item::Kind::comment) {
      layout.commentOffsets.push_back(item.offset);
      continue;
    }
    std::int64_t offset = item.offset;
    for (std::int64_t budget : imageBudgets(item.bytes, plan)) {
      layout.imageOffsets.push_back(offset);
      offset += budget;
    }
  }
  layout.trailerOffset = plan.size - plan.trailingBytes - 1;
  layout.size = plan.size;
  return layout;
}

// A new file written through a 1 MiB stdio buffer; pieces larger than that go to the
// file as they are.
class FileSink {
 public:
  explicit FileSink(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) throw std::runtime_error("cannot create " + path);
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~FileSink() {
    if (file_ != nullptr) std::fclose(file_);
  }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void write(std::span<const std::uint8_t> bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      throw std::runtime_error("cannot write " + path_);
    }
  }
  // Buffered bytes may reach the file only now, so a full disk can first show here. Call it once,
  // after the last write. file_ is cleared before fclose, as the stream is gone even when that
  // fails and the destructor must not close it again.
  void close() {
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path_);
  }

 private:
  std::string path_;
  std::FILE* file_;
};

}  // namespace

// Introducer and label, the text, one length byte per started 255 bytes, and the terminator: 3 for
// an empty text, 259 for 255 bytes, 261 for 256.
std::int64_t commentBytes(const std::string& text) {
  const auto n = static_cast<std::int64_t>(text.size());
  return 2 + n + (n + 254) / 255 + 1;
}

GifLayout planGif(const GifPlan& plan) { return layoutOf(plan, layOut(plan)); }

// layOut and its checks run before the first call of sink, so a plan it refuses produces no
// output.
GifLayout writeGif(const GifPlan& plan, const ByteSink& sink) {
  const std::vector<Item> items = layOut(plan);
  std::int64_t tileIndex = 0;  // the chance pairs go on from one image to the next
  ChancePairs pairs;
  sink(headerBytes(plan));
  for (const Item& item : items) {
    if (item.kind == Item::Kind::comment) {
      sink(commentBlock(*item.text));
      continue;
    }
    for (std::int64_t budget : imageBudgets(item.bytes, plan)) {
      const ChancePairs more =
          writeImage(planImage(budget, plan.frameWidth, plan.frameHeight, plan.imageData), sink,
                     plan.imageData, &tileIndex);
      pairs.pairs += more.pairs;
      pairs.passing += more.passing;
    }
  }
  Bytes tail{0x3B};
  for (std::int64_t i = 0; i < plan.trailingBytes; ++i) tail.push_back(i % 2 == 0 ? 0x00 : 0x1A);
  sink(tail);
  GifLayout layout = layoutOf(plan, items);
  layout.chancePairs = pairs;
  return layout;
}

GifLayout writeGifFile(const GifPlan& plan, const std::string& path) {
  planGif(plan);  // a plan that cannot be met leaves no file behind
  try {
    FileSink file(path);
    const GifLayout layout =
        writeGif(plan, [&](std::span<const std::uint8_t> bytes) { file.write(bytes); });
    file.close();
    return layout;
  } catch (const std::runtime_error&) {
    // Nor does a write that failed half-way.
    std::error_code ignored;
    // The file is closed by now, as unwinding ran its destructor. The test for a regular file
    // keeps a target such as /dev/null from being removed.
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    throw;
  }
}

std::vector<SmallGif> planDirectory(const DirectoryPlan& plan) {
  std::vector<SmallGif> files;
  for (int i = 0; i < plan.count; ++i) {
    char name[24];  // room for any int, so the name is never cut
    std::snprintf(name, sizeof name, "G%07d.GIF", i + 1);
    // Multiplying the index by a large odd constant scatters the sizes without a random generator,
    // so the same plan gives the same files. With a mean of 4096, i = 1 gets 2048 + 2481 = 4529
    // bytes. meanSize must not be 0, as it is the divisor.
    const std::uint64_t spread =
        (static_cast<std::uint64_t>(i) * 2654435761u) % static_cast<std::uint64_t>(plan.meanSize);
    files.push_back({name, plan.meanSize / 2 + static_cast<std::int64_t>(spread), i % 4});
  }
  return files;
}

namespace {

GifPlan smallGifPlan(const SmallGif& f) {
  GifPlan plan;
  plan.size = f.size;
  plan.frameWidth = 64;
  plan.frameHeight = 64;
  using Where = CommentRequest::Where;
  auto text = [&](int k) { return "Comment " + std::to_string(k) + " of " + f.name; };
  if (f.comments >= 1) plan.comments.push_back({Where::afterHeader, 0, text(1)});
  if (f.comments >= 3) {
    // The middle one halfway between the other two.
    const std::int64_t first = kHeaderBytes + commentBytes(text(1));
    // One byte is taken off for the trailer. In a 4096-byte file named G0000004.GIF each comment
    // takes 29 bytes, so first is 810, last is 4066 and the middle one goes to 2423, leaving gaps
    // of 1613 and 1614 bytes for images.
    const std::int64_t last = f.size - 1 - commentBytes(text(3));
    plan.comments.push_back({Where::atOffset, (first + last - commentBytes(text(2))) / 2, text(2)});
  }
  if (f.comments >= 2) plan.comments.push_back({Where::beforeTrailer, 0, text(f.comments)});
  return plan;
}

}  // namespace

// Files already written stay in place when a later one fails.
std::vector<SmallGif> writeGifDirectory(const DirectoryPlan& plan, const std::string& dir) {
  std::filesystem::create_directories(dir);
  const std::vector<SmallGif> files = planDirectory(plan);
  for (const SmallGif& f : files) writeGifFile(smallGifPlan(f), dir + "/" + f.name);
  return files;
}

}  // namespace gifscrib::gifgen
