#include "ops/extract.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ops/partial_file.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_names.h"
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

// The data bytes of the comment whose 0x21 is at start, in file order, into out.
void copyCommentData(File& gif, std::int64_t start, File& out) {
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
    }
  }
  if (!pending.empty()) out.writeAt(written, pending);
}

// The first free candidate, created empty; nullopt when all nine exist. A name that
// appears between the check and the create counts as taken.
std::optional<File> createExtractionFile(std::string_view gifName, NameForm form, int number,
                                         std::string& name) {
  for (int i = 1; i <= kNameCandidates; ++i) {
    name = extractionName(gifName, i, number, form);
    const std::optional<bool> exists = nameExists(name, form);
    if (exists.value_or(i < kNameCandidates)) continue;
    if (std::optional<File> file = File::createExclusive(name, form)) return file;
  }
  return std::nullopt;
}

}  // namespace

std::string extractionName(std::string_view gifName, int i, int number, NameForm form) {
  std::string name(directoryPart(gifName, form));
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
  std::optional<File> out =
      createExtractionFile(s.gifName, s.gifNameForm, isLast ? 0 : number, name);

  const bool viewedBefore = lastRequested ? s.viewLast != 0 : (s.viewNumber > 0 || s.viewAll);
  Console& con = run.console;
  if (viewedBefore) {
    con.lineEnd();
  } else {
    clearPreviousRow(run);
  }
  if (!out) {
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
  // A copy that fails part-way is removed: an extraction file is whole or not there.
  PartialFile partial(out->hostPath());
  copyCommentData(*run.gifFile, start, *out);
  out->close();
  partial.keep();
  con.writeLine("Completed.");
}

}  // namespace gifscrib
