/*
 * Records old content as plain bytes or as runs of equal bytes, and writes it back from the
 * destructor unless the change was committed. Each range has to be recorded before it is
 * overwritten, since keep and keepRuns read the file as it stands at the call. The size to go back
 * to is taken at construction and again by restart.
 */
#include "ops/change_guard.h"

#include <algorithm>

#include "platform/buffered_reader.h"
#include "platform/file_undo.h"
#include "platform/signals.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr std::size_t kRunPiece = 64 * 1024;
constexpr std::size_t kMostRuns = 1 << 20;  // 16 MiB of runs at most

}  // namespace

ChangeGuard::ChangeGuard(File& file) : file_(file), size_(file.size()) {}

ChangeGuard::~ChangeGuard() {
  if (committed_) return;
  // Latest first, so the bytes that made the change visible go back before anything
  // else, and the earliest copy of a byte kept twice is the one that stays.
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) putBack(*it);
  undoTruncate(file_, size_);
}

void ChangeGuard::putBack(const Kept& kept) noexcept {
  if (kept.runs.empty()) {
    undoWrite(file_, kept.offset, kept.bytes);
    return;
  }
  // A fixed array needs no allocation, which matters in a noexcept undo. A run of 150000 bytes
  // goes out as 65536, 65536 and 18928.
  std::uint8_t piece[kRunPiece];
  std::int64_t at = kept.offset;
  for (const ByteRun& run : kept.runs) {
    std::fill_n(piece, kRunPiece, run.byte);
    for (std::int64_t left = run.length; left > 0;) {
      const std::int64_t n = std::min<std::int64_t>(left, kRunPiece);
      if (!undoWrite(file_, at, std::span<const std::uint8_t>(piece, static_cast<std::size_t>(n))))
        return;
      at += n;
      left -= n;
    }
  }
}

void ChangeGuard::keep(std::int64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  // Shrinks to what was really read, so an undo writes no made-up zeros past the old end.
  bytes.resize(file_.readAt(offset, bytes));
  kept_.push_back({offset, std::move(bytes), {}});
}

void ChangeGuard::keepCopy(std::int64_t offset, std::span<const std::uint8_t> original) {
  kept_.push_back({offset, std::vector<std::uint8_t>(original.begin(), original.end()), {}});
}

bool ChangeGuard::keepRuns(std::int64_t offset, std::int64_t count) {
  std::vector<ByteRun> runs;
  ForwardReader in(file_, offset, kRunPiece, offset + count);
  for (auto piece = in.takeSome(kRunPiece); !piece.empty(); piece = in.takeSome(kRunPiece)) {
    for (const std::uint8_t byte : piece) {
      if (runs.empty() || runs.back().byte != byte) {
        // Nothing has been added to kept_ yet, so giving up here leaves the earlier records as
        // they were. The bytes 00 00 1A take two runs, of lengths 2 and 1.
        if (runs.size() == kMostRuns) return false;
        runs.push_back({byte, 0});
      }
      ++runs.back().length;
    }
  }
  kept_.push_back({offset, {}, std::move(runs)});
  return true;
}

void ChangeGuard::restart() {
  kept_.clear();
  // The size must follow the cleared records, or an undo would aim at a length whose bytes are no
  // longer held.
  size_ = file_.size();
}

void stopIfSignalled(Run& run) {
  if (terminationSignalPending()) endRun(run);
}

}  // namespace gifscrib
