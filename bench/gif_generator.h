// Generated GIF files for measuring the program: one file of an exact size whose images
// fill it, with comments at chosen offsets and optional bytes behind the trailer, or a
// directory of small files, some with comments. Other GIF readers accept what it writes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image_data.h"

namespace gifscrib::gifgen {

// Where a comment's introducer 0x21 goes.
struct CommentRequest {
  enum class Where { atOffset, afterHeader, beforeTrailer };
  Where where = Where::atOffset;
  std::int64_t offset = 0;  // for atOffset
  std::string text;
};

struct GifPlan {
  std::int64_t size = 1 << 20;  // the whole file, bytes behind the trailer included
  std::vector<CommentRequest> comments;
  std::int64_t trailingBytes = 0;  // behind the trailer: 0x00 and 0x1A in turn
  int frameWidth = 2048;           // the largest image, also the logical screen
  int frameHeight = 2048;
  ImageData imageData = {};  // chance 0x21 0xFE pairs in the images' data, their sub-blocks
};

// What went where: offsets of every block, in file order.
struct GifLayout {
  std::vector<std::int64_t> commentOffsets;
  std::vector<std::int64_t> imageOffsets;
  std::int64_t trailerOffset = 0;
  std::int64_t size = 0;
  ChancePairs chancePairs;  // in the images' data (known once written)
};

// The header and the global colour table (a grey ramp of 256 entries).
inline constexpr std::int64_t kHeaderBytes = 13 + 768;

// Bytes of the comment extension that holds text.
std::int64_t commentBytes(const std::string& text);

// Lays the file out without writing it. Throws std::invalid_argument when the plan
// cannot be met: comments that overlap, fall outside the file, or leave a gap that no
// image fits (1 to 16 bytes), or no room for an image at all.
GifLayout planGif(const GifPlan& plan);

// Writes the file to sink, mostly in pieces of about 4 MiB.
GifLayout writeGif(const GifPlan& plan, const ByteSink& sink);

// Writes the file at path, replacing what is there. Throws std::runtime_error when the
// file cannot be written.
GifLayout writeGifFile(const GifPlan& plan, const std::string& path);

struct DirectoryPlan {
  int count = 1000;
  std::int64_t meanSize = 4096;  // sizes spread from half to one and a half times this
};

struct SmallGif {
  std::string name;  // G0000001.GIF, G0000002.GIF, ...
  std::int64_t size = 0;
  int comments = 0;  // 0 to 3: a quarter of the files have none
};

// The files a directory plan makes, without writing them.
std::vector<SmallGif> planDirectory(const DirectoryPlan& plan);

// Writes the planned files into dir (created when missing). Throws std::runtime_error
// when a file cannot be written.
std::vector<SmallGif> writeGifDirectory(const DirectoryPlan& plan, const std::string& dir);

}  // namespace gifscrib::gifgen
