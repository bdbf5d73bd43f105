#include "ops/change_guard.h"

#include "driver/ends.h"
#include "platform/file_undo.h"
#include "platform/signals.h"

namespace gifscrib {

ChangeGuard::ChangeGuard(File& file) : file_(file), size_(file.size()) {}

ChangeGuard::~ChangeGuard() {
  if (committed_) return;
  // Latest first, so the bytes that made the change visible go back before anything
  // else, and the earliest copy of a byte kept twice is the one that stays.
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) undoWrite(file_, it->offset, it->bytes);
  undoTruncate(file_, size_);
}

void ChangeGuard::keep(std::int64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  bytes.resize(file_.readAt(offset, bytes));
  keptBytes_ += static_cast<std::int64_t>(bytes.size());
  kept_.push_back({offset, std::move(bytes)});
}

void ChangeGuard::keepCopy(std::int64_t offset, std::span<const std::uint8_t> original) {
  keptBytes_ += static_cast<std::int64_t>(original.size());
  kept_.push_back({offset, std::vector<std::uint8_t>(original.begin(), original.end())});
}

void ChangeGuard::restart() {
  kept_.clear();
  keptBytes_ = 0;
  size_ = file_.size();
}

void stopIfSignalled(Run& run) {
  if (terminationSignalPending()) endRun(run);
}

}  // namespace gifscrib
