#include "ops/extract.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "gif/format.h"
#include "gif/sub_blocks.h"
#include "ops/change_guard.h"
#include "ops/partial_file.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_copy.h"
#include "platform/file_names.h"
#include "run/first_line.h"
#include "run/run_end.h"
#include "screen/console_text.h"

namespace gifscrib {
namespace {

constexpr int kNameCandidates = 9;
constexpr std::size_t kCopyBuffer = 64 * 1024;

// The data bytes of the comment whose introducer is at start, in file order, into out. A
// signal held back meanwhile ends the run between two pieces.
void copyCommentData(Run& run, std::int64_t start, File& out) {
  File& gif = *run.gifFile;
  SubBlockCursor blocks(gif, start + 2, kCopyBuffer);
  std::vector<std::uint8_t> pending;
  pending.reserve(kCopyBuffer + kMaxSubBlockSize);
  std::int64_t written = 0;
  for (;;) {
    const std::optional<SubBlock> block = blocks.next();
    if (!block || block->data.size() < block->size) {
      subBlocksPastEnd(gif, "the comment runs past the end");
    }
    if (block->size == 0) break;
    pending.insert(pending.end(), block->data.begin(), block->data.end());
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
bool createExtractionFile(PartialFile& out, std::string_view gifName, NameForm form, int number,
                          std::string& name) {
  for (int i = 1; i <= kNameCandidates; ++i) {
    name = extractionName(gifName, i, number, form);
    const std::optional<bool> exists = nameExists(name, form);
    if (exists.value_or(i < kNameCandidates)) continue;
    if (out.create(name, form)) return true;
  }
  return false;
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
  // An extraction file is whole or not there: one that is not complete when the run ends,
  // however it ends, is removed.
  PartialFile out;
  const bool created =
      createExtractionFile(out, s.gifName, s.gifNameForm, isLast ? 0 : number, name);

  placeFirstLine(run, lastRequested ? Pass::lastComment : Pass::allComments, Operation::extract);
  Console& con = run.console;
  if (!created) {
    con.writeLine("PROBLEM: To continue, you must delete at least one existing extraction file.");
    finishAfterProblem(run);
  }
  if (lastRequested) {
    writeTextLine(con, "Extracting Last Comment to " + name + " ...");
  } else {
    writeTextLine(con, "Extracting Comment #" + std::to_string(number) +
                           (isLast ? " (the Last Comment)" : "") + " to " + name + " ...");
  }
  const std::int64_t start =
      lastRequested ? run.lastComment.startOffset : run.commentTable.spots[number].startOffset;
  copyCommentData(run, start, out.file());
  // No wider than the GIF file: a comment of a private file stays private.
  copyFilePermissions(*run.gifFile, out.file());
  out.place();
  con.writeLine("Completed.");
}

}  // namespace gifscrib
