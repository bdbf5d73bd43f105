#include "ops/change_guard.h"

#include <vector>

#include "platform/file_undo.h"
#include "platform/signals.h"
#include "run/run_end.h"

namespace gifscrib {

ChangeGuard::ChangeGuard(File& file) : file_(file), size_(file.size()) {}

ChangeGuard::~ChangeGuard() {
  if (committed_) return;
  if (journal_) {
    // Where the playback fails the journal stays, and the next run plays it back.
    journal_->rollBack();
    return;
  }
  // Nothing was kept, so nothing was overwritten; an append is cut off again.
  undoTruncate(file_, size_);
}

Journal& ChangeGuard::journal() {
  if (!journal_) journal_.emplace(file_, size_);
  return *journal_;
}

void ChangeGuard::settle(Then then) {
  if (then == changeNext) journal().sync();
}

void ChangeGuard::keepSize(Then then) {
  journal();
  settle(then);
}

void ChangeGuard::keep(std::int64_t offset, std::size_t count, Then then) {
  std::vector<std::uint8_t> bytes(count);
  bytes.resize(file_.readAt(offset, bytes));
  journal().recordBytes(offset, bytes);
  settle(then);
}

void ChangeGuard::keepCopy(std::int64_t offset, std::span<const std::uint8_t> original, Then then) {
  journal().recordBytes(offset, original);
  settle(then);
}

void ChangeGuard::keepRange(std::int64_t offset, std::int64_t count, Then then) {
  journal().recordRange(offset, count);
  settle(then);
}

void ChangeGuard::complete() { file_.sync(); }

void ChangeGuard::commit() noexcept {
  committed_ = true;
  // A signal from here on waits until the run has written that the change is done.
  holdSignalsToTheEnd();
  if (journal_) journal_->discard();
}

void stopIfSignalled(Run& run) {
  if (terminationSignalPending()) endRun(run);
}

}  // namespace gifscrib
