/*
 * Builds a new file from ranges of the old one, comment blocks and trailer bytes, then renames it
 * over the old name. replaceFile does this in one go, while writeReplacement and placeReplacements
 * split it so that a batch is synced together before the first rename. In both, NewFile owns the
 * temporary file and removes it on an early exit.
 */
#include "machine/rewrite.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/run_end.h"
#include "gif/format.h"
#include "ops/change_in_progress.h"
#include "platform/durable_files.h"
#include "platform/file_replace.h"
#include "platform/file_undo.h"
#include "platform/signals.h"

namespace gifscrib {
namespace {

constexpr std::int64_t kCopyPiece = std::int64_t{64} << 20;  // between looks for a signal

// The new file while it is written: removed unless it was put in the old one's place.
// Signals are held back from before it is created until then.
class NewFile : private ChangeInProgress {
 public:
  // The base class is constructed before file_ and destroyed after it, so the hold on signals also
  // spans the removal in the destructor.
  explicit NewFile(const std::string& besidePath)
      : file_(createTemporaryFile(hostDirectoryOf(besidePath))) {}
  ~NewFile() {
    if (!placed_) undoCreate(*file_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  File& file() { return *file_; }
  void placed() noexcept { placed_ = true; }
  // Leaves a moved-from File behind, so placed() has to come first, or the destructor would try to
  // undo it.
  File take() { return std::move(*file_); }

 private:
  std::optional<File> file_;
  bool placed_ = false;
};

// Copies in pieces of at most 64 MiB: a range of 150 MiB takes at least three rounds, with a look
// for a signal after each.
void copyOld(File& from, std::int64_t fromOffset, File& to, std::int64_t toOffset,
             std::int64_t count) {
  while (count > 0) {
    const std::int64_t n = copyRange(from, fromOffset, to, toOffset, std::min(count, kCopyPiece));
    // Without this, a copy that makes no progress would loop forever.
    if (n <= 0) runtimeError(kDiskReadError, "read " + from.hostPath(), "the file became shorter");
    fromOffset += n;
    toOffset += n;
    count -= n;
    stopIfSignalledDuring(to);
  }
}

}  // namespace

void stopIfSignalledDuring(const File& file) {
  if (terminationSignalPending()) {
    runtimeError(kDiskWriteError, "change " + file.hostPath(), "stopped by a signal");
  }
}

void removeLeftoversBeside(const std::string& hostPath) {
  removeLeftoverTemporaries(hostDirectoryOf(hostPath));
}

bool syncDirectories(const std::set<std::string>& paths) {
  bool synced = true;
  // The call stands before the && so that one failure does not skip the directories after it.
  for (const std::string& path : paths) synced = syncDirectoryOf(path) && synced;
  return synced;
}

namespace {

class Pending final : public PendingReplacement {
 public:
  explicit Pending(std::string target) : target_(std::move(target)), out_(target_) {}
  File& file() override { return out_.file(); }
  std::int64_t size() const override { return size_; }

  // Declared before out_, whose initializer reads it.
  std::string target_;
  NewFile out_;
  std::int64_t size_ = 0;
};

void writeNew(File& gif, const NewTail& tail, File& file) {
  copyOld(gif, 0, file, 0, tail.from);
  std::int64_t at = tail.from;
  for (const TailPiece& piece : tail.pieces) {
    switch (piece.kind) {
      case TailPiece::Kind::old: copyOld(gif, piece.old.offset, file, at, piece.old.length); break;
      case TailPiece::Kind::trailer: file.writeByteAt(at, kTrailer); break;
      case TailPiece::Kind::comment: {
        std::int64_t next = at;
        writeCommentBlock(*piece.source, [&](std::span<const std::uint8_t> bytes) {
          file.writeAt(next, bytes);
          next += static_cast<std::int64_t>(bytes.size());
          stopIfSignalledDuring(file);
          return true;
        });
        break;
      }
    }
    // Places follow the planned lengths, not the bytes written: with tail.from 100 and a first
    // piece of 20, the second starts at 120. A piece that wrote more or less would overlap the
    // next or leave a gap.
    at += piece.length;
  }
  copyOwnerAndMode(gif, file);
}

}  // namespace

std::unique_ptr<PendingReplacement> writeReplacement(File& gif, const std::string& hostPath,
                                                     const NewTail& tail) {
  auto pending = std::make_unique<Pending>(finalPathOf(hostPath));
  writeNew(gif, tail, pending->file());
  pending->size_ = pending->file().size();
  return pending;
}

std::vector<std::optional<File>> placeReplacements(
    std::vector<std::unique_ptr<PendingReplacement>>& pending, std::set<std::string>& laterSyncs,
    std::vector<std::string>& failures) {
  std::vector<std::optional<File>> placed(pending.size());
  failures.assign(pending.size(), std::string());
  // Every new file durable before any of them is renamed over an old one.
  std::vector<File*> files;
  for (const auto& p : pending) files.push_back(&p->file());
  std::string failure;
  if (!syncFiles(files, failure)) {
    for (std::string& f : failures) f = failure;
    pending.clear();  // the new files are removed; the old names keep their old files
    return placed;
  }
  for (std::size_t i = 0; i < pending.size(); ++i) {
    auto& p = static_cast<Pending&>(*pending[i]);
    // Caught for each file, so that one failed rename is reported in its own slot and the rest
    // still go ahead.
    try {
      renameOver(p.file().hostPath(), p.target_);
      p.out_.placed();
      // Names the directory, not the file, so several files replaced in one directory share a
      // single entry in the set.
      laterSyncs.insert(hostDirectoryOf(p.target_) + ".");
      placed[i] = p.out_.take();
    } catch (const RunEnd& end) {
      failures[i] = end.report;
    }
    // Removes the new file if its rename failed; a placed one has already been moved out.
    pending[i].reset();
  }
  pending.clear();
  return placed;
}

File replaceFile(File& gif, const std::string& hostPath, const NewTail& tail,
                 std::set<std::string>* laterSyncs) {
  const std::string target = finalPathOf(hostPath);
  NewFile out(target);
  File& file = out.file();
  writeNew(gif, tail, file);
  // Synced before the rename, or a crash could leave the name leading to content that never
  // reached the disk.
  file.sync();
  renameOver(file.hostPath(), target);
  out.placed();
  // A failed sync of the directory leaves the change made; a crash may then still find
  // the old file under the name, whole.
  if (laterSyncs != nullptr) {
    laterSyncs->insert(hostDirectoryOf(target) + ".");
  } else {
    syncDirectoryOf(target);
  }
  return out.take();
}

}  // namespace gifscrib
