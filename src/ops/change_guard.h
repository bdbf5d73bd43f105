// The owner of an unfinished change to the GIF file. It remembers the file's size and
// the old content of every range the change overwrites; unless the change is committed,
// it puts those bytes back and cuts the file to its old size, so a change that ends the
// run part-way (a failed write, a full disk, a signal, an exception of any kind) leaves
// the file as it was. Signals are held back from its construction until after its undo.
// A step commits once the change is complete and its closing line is written, so a line
// that says a change is done never stands above a change that was undone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ops/change_in_progress.h"
#include "platform/file.h"
#include "run/run.h"

namespace gifscrib {

class ChangeGuard : private ChangeInProgress {
 public:
  explicit ChangeGuard(File& file);
  ~ChangeGuard();  // undoes the change unless it was committed
  ChangeGuard(const ChangeGuard&) = delete;
  ChangeGuard& operator=(const ChangeGuard&) = delete;

  // Reads and remembers count bytes at offset (fewer at the end of the file) before the
  // change overwrites them.
  void keep(std::int64_t offset, std::size_t count);
  // Remembers bytes the caller has already read from offset.
  void keepCopy(std::int64_t offset, std::span<const std::uint8_t> original);
  // Remembers count bytes at offset as runs of equal bytes, for a long stretch made of few
  // runs (the filler behind a trailer). False, keeping nothing, when it holds more runs
  // than are worth keeping.
  bool keepRuns(std::int64_t offset, std::int64_t count);
  // Forgets what was kept: the file as it is now is what an undo goes back to.
  void restart();
  void commit() noexcept { committed_ = true; }

 private:
  struct ByteRun {
    std::uint8_t byte;
    std::int64_t length;
  };
  struct Kept {
    std::int64_t offset;
    std::vector<std::uint8_t> bytes;
    std::vector<ByteRun> runs;  // used instead of bytes when not empty
  };
  void putBack(const Kept& kept) noexcept;
  File& file_;
  std::int64_t size_;
  std::vector<Kept> kept_;
  bool committed_ = false;
};

// Ends the run when a termination signal is being held back, so that the guards undo
// the change in progress before the signal is acted on. Long changes call it between
// pieces.
void stopIfSignalled(Run& run);

}  // namespace gifscrib
