// gifgen: writes GIF files for the benchmarks.
//
//   gifgen gif FILE SIZE [--comment WHERE[=TEXT]]... [--after-trailer N] [--frame WxH]
//              [--chance-pairs] [--sub-blocks 254|255]
//   gifgen dir DIR COUNT [--mean-size BYTES]
//
// --chance-pairs puts 0x21 0xFE pairs into the image data as real encoders' data holds
// them by chance (about 16 per MiB, 50 with --sub-blocks 254; 0.8 % of them followed by
// sub-blocks that end as a comment's do); without it the image data holds none.
// WHERE is start (right after the colour table), end (right before the trailer), a byte
// offset, or a percentage of SIZE such as 50%. Sizes and offsets take the suffixes K, M
// and G (powers of 1024). It prints where everything went.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "gif_generator.h"

namespace {

using gifscrib::gifgen::CommentRequest;

const char kUsage[] =
    "usage: gifgen gif FILE SIZE [--comment WHERE[=TEXT]]... [--after-trailer N] [--frame WxH]\n"
    "                  [--chance-pairs] [--sub-blocks 254|255]\n"
    "       gifgen dir DIR COUNT [--mean-size BYTES]\n"
    "WHERE: start, end, an offset or a percentage of SIZE (50%); K, M, G: powers of 1024\n";

// A mistake found in the arguments ends with status 2, against 1 for an exception that main
// catches. Being noreturn, it can end a branch that has no value to return.
[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr, "gifgen: %s\n%s", problem.c_str(), kUsage);
  std::exit(2);
}

// Reads a whole number with an optional suffix: 4K gives 4 * 1024 = 4096. Does not return for text
// it refuses.
std::int64_t parseBytes(std::string_view text) {
  std::int64_t unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'K':
      case 'k': unit = std::int64_t{1} << 10; break;
      case 'M':
      case 'm': unit = std::int64_t{1} << 20; break;
      case 'G':
      case 'g': unit = std::int64_t{1} << 30; break;
      default: break;
    }
    if (unit != 1) text.remove_suffix(1);
  }
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(std::string(text), &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // used catches what stoll lets through: for 12x it stops after 2 of 3 characters. A lone K is
  // empty once its suffix is gone, so stoll throws, used is 0 and it is refused too.
  if (used == 0 || used != text.size() || value < 0)
    usage("not a byte count: " + std::string(text));
  return value * unit;
}

// Splits at the first '=', so the text may hold more of them, and end= asks for an empty comment.
// Without one, the text is made from number. size is needed only for percentages: 50% of 1M gives
// offset 524288.
CommentRequest parseComment(std::string_view request, std::int64_t size, int number) {
  CommentRequest c;
  const std::size_t eq = request.find('=');
  c.text = eq == std::string_view::npos ? "Comment " + std::to_string(number)
                                        : std::string(request.substr(eq + 1));
  const std::string_view where = request.substr(0, eq);
  if (where == "start") {
    c.where = CommentRequest::Where::afterHeader;
  } else if (where == "end") {
    c.where = CommentRequest::Where::beforeTrailer;
  } else if (!where.empty() && where.back() == '%') {
    // where keeps its default atOffset here and in the last branch; a fraction of a byte is
    // dropped.
    const double percent =
        std::strtod(std::string(where.substr(0, where.size() - 1)).c_str(), nullptr);
    c.offset = static_cast<std::int64_t>(static_cast<double>(size) * percent / 100.0);
  } else {
    c.offset = parseBytes(where);
  }
  return c;
}

int writeOneGif(int argc, char** argv) {
  if (argc < 4) usage("gif needs FILE and SIZE");
  gifscrib::gifgen::GifPlan plan;
  const std::string path = argv[2];
  // SIZE must be known before the options are read, as a percentage in --comment is taken of it.
  plan.size = parseBytes(argv[3]);
  for (int i = 4; i < argc; ++i) {
    const std::string_view option = argv[i];
    // The one option without a value, so it is handled before the next argument is taken.
    if (option == "--chance-pairs") {
      plan.imageData.chancePairs = true;
      continue;
    }
    if (i + 1 >= argc) usage("missing value after " + std::string(option));
    const std::string_view value = argv[++i];
    if (option == "--comment") {
      // The number counts the comments so far, those with their own text included: in --comment
      // start=Hi --comment end the second reads Comment 2.
      plan.comments.push_back(
          parseComment(value, plan.size, static_cast<int>(plan.comments.size()) + 1));
    } else if (option == "--after-trailer") {
      plan.trailingBytes = parseBytes(value);
    } else if (option == "--sub-blocks") {
      plan.imageData.subBlockSize = static_cast<int>(parseBytes(value));
    } else if (option == "--frame") {
      int w = 0, h = 0;
      // Only the form is checked here. A zero or too large dimension is refused by writeGifFile,
      // before the file is created, and main reports it.
      if (std::sscanf(std::string(value).c_str(), "%dx%d", &w, &h) != 2)
        usage("not WxH: " + std::string(value));
      plan.frameWidth = w;
      plan.frameHeight = h;
    } else {
      usage("unknown option " + std::string(option));
    }
  }
  const auto layout = gifscrib::gifgen::writeGifFile(plan, path);
  std::printf("%s: %lld bytes, %zu images, trailer at %lld, comments at", path.c_str(),
              static_cast<long long>(layout.size), layout.imageOffsets.size(),
              static_cast<long long>(layout.trailerOffset));
  for (std::int64_t offset : layout.commentOffsets)
    std::printf(" %lld", static_cast<long long>(offset));
  if (plan.imageData.chancePairs) {
    std::printf(", %lld chance pairs 0x21 0xFE in the image data (%lld pass the pair test)",
                static_cast<long long>(layout.chancePairs.pairs),
                static_cast<long long>(layout.chancePairs.passing));
  }
  if (plan.imageData.subBlockSize != 255) {
    std::printf(", sub-blocks of %d bytes", plan.imageData.subBlockSize);
  }
  std::printf("\n");
  return 0;
}

int writeDirectory(int argc, char** argv) {
  if (argc < 4) usage("dir needs DIR and COUNT");
  gifscrib::gifgen::DirectoryPlan plan;
  plan.count = static_cast<int>(parseBytes(argv[3]));
  for (int i = 4; i < argc; i += 2) {
    if (std::string_view(argv[i]) != "--mean-size" || i + 1 >= argc)
      usage("unknown option " + std::string(argv[i]));
    plan.meanSize = parseBytes(argv[i + 1]);
  }
  // The smallest file has half the mean: 1024 bytes still hold the 781 of the header and colour
  // table, three comments and an image in each gap between them. The limit also keeps the mean
  // from being 0, by which planDirectory divides.
  if (plan.meanSize < 2048) usage("--mean-size must be at least 2K");
  const auto files = gifscrib::gifgen::writeGifDirectory(plan, argv[2]);
  int comments = 0;
  for (const auto& f : files) comments += f.comments;
  std::printf("%s: %zu files, %d comments\n", argv[2], files.size(), comments);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) usage("what to write?");
  try {
    const std::string_view what = argv[1];
    if (what == "gif") return writeOneGif(argc, argv);
    if (what == "dir") return writeDirectory(argc, argv);
    usage("unknown command " + std::string(what));
  } catch (const std::exception& e) {
    // Plans that cannot be met and failed writes both arrive here as exceptions. usage calls
    // std::exit, which throws nothing, so its status 2 passes by this handler.
    std::fprintf(stderr, "gifgen: %s\n", e.what());
    return 1;
  }
}
