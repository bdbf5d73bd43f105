#include "ops/extract.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ops/change_guard.h"
#include "ops/partial_file.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr int kNameCandidates = 9;
constexpr std::size_t kCopyBuffer = 64 * 1024;

// Reads a file forward from a position through one buffer.
class ForwardReader {
 public:
  ForwardReader(File& file, std::int64_t position) : file_(file), position_(position) {}

  std::uint8_t byte() {
    if (at_ == length_) refill();
    return buffer_[at_++];
  }
  // Appends the next count bytes to out.
  void append(std::size_t count, std::vector<std::uint8_t>& out) {
    while (count > 0) {
      if (at_ == length_) refill();
      const std::size_t n = std::min(count, length_ - at_);
      out.insert(out.end(), buffer_.begin() + static_cast<long>(at_),
                 buffer_.begin() + static_cast<long>(at_ + n));
      at_ += n;
      count -= n;
    }
  }

 private:
  void refill() {
    buffer_.resize(kCopyBuffer);
    length_ = file_.readAt(position_, buffer_);
    at_ = 0;
    position_ += static_cast<std::int64_t>(length_);
    if (length_ == 0) {
      runtimeError(kDiskReadError, "read " + file_.hostPath(), "the comment runs past the end");
    }
  }

  File& file_;
  std::int64_t position_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
  std::size_t length_ = 0;
};

// The data bytes of the comment whose 0x21 is at start, in file order, into out. A
// signal held back meanwhile ends the run between two pieces.
void copyCommentData(Run& run, std::int64_t start, File& out) {
  File& gif = *run.gifFile;
  ForwardReader in(gif, start + 2);
  std::vector<std::uint8_t> pending;
  pending.reserve(kCopyBuffer + 256);
  std::int64_t written = 0;
  for (std::uint8_t size = in.byte(); size != 0; size = in.byte()) {
    in.append(size, pending);
    if (pending.size() >= kCopyBuffer) {
      out.writeAt(written, pending);
      written += static_cast<std::int64_t>(pending.size());
      pending.clear();
      stopIfSignalled(run);
    }
  }
  if (!pending.empty()) out.writeAt(written, pending);
}

// Creates the first free candidate, empty, as out; false when all nine exist. A name that
// appears between the check and the create counts as taken.
bool createExtractionFile(PartialFile& out, std::string_view gifName, int number,
                          std::string& name) {
  for (int i = 1; i <= kNameCandidates; ++i) {
    name = extractionName(gifName, i, number);
    const std::optional<bool> exists = dosNameExists(name);
    if (exists.value_or(i < kNameCandidates)) continue;
    if (out.create(name)) return true;
  }
  return false;
}

}  // namespace

std::string extractionName(std::string_view gifName, int i, int number) {
  const std::size_t slash = gifName.rfind('\\');
  std::string name(slash == std::string_view::npos ? std::string_view()
                                                   : gifName.substr(0, slash + 1));
  name += 'X';
  name += static_cast<char>('0' + i);
  if (number > 0) {
    name += '#';
    name += static_cast<char>('0' + number);
  }
  name += ".TXT";
  return name;
}

void extractComment(Run& run) {
  const RunSettings& s = run.settings;
  const bool lastRequested = s.extractLast != 0;
  const int number = s.extractNumber;
  // Comment n is the last comment when it is the last one found.
  const bool isLast = lastRequested || number == run.commentTable.commentsFound;
  std::string name;
  // An extraction file is whole or not there: one that is not complete when the run ends,
  // however it ends, is removed.
  PartialFile out;
  const bool created = createExtractionFile(out, s.gifName, isLast ? 0 : number, name);

  const bool viewedBefore = lastRequested ? s.viewLast != 0 : (s.viewNumber > 0 || s.viewAll);
  Console& con = run.console;
  if (viewedBefore) {
    con.lineEnd();
  } else {
    clearPreviousRow(run);
  }
  if (!created) {
    con.writeLine("PROBLEM: To continue, you must delete at least one existing extraction file.");
    finish(run);
  }
  if (lastRequested) {
    con.writeLine("Extracting Last Comment to " + name + " ...");
  } else {
    con.writeLine("Extracting Comment #" + std::to_string(number) +
                  (isLast ? " (the Last Comment)" : "") + " to " + name + " ...");
  }
  const std::int64_t start =
      lastRequested ? run.lastComment.startOffset : run.commentTable.spots[number].startOffset;
  copyCommentData(run, start, out.file());
  out.file().close();
  con.writeLine("Completed.");
  out.keep();
}

}  // namespace gifscrib
