// The owner of an unfinished change to the GIF file. Before the change overwrites or
// cuts bytes of the file, the guard records them (and the file's size before the change)
// in the file's rollback journal (journal.h), on the disk before the bytes change;
// unless the change is committed, it plays the journal back, so a change that ends the
// run part-way (a failed write, a full disk, a signal, an exception of any kind) leaves
// the file as it was, and one the process did not live through (killed outright, a power
// cut) is played back by the next run on the file. Signals are held back from its
// construction until after its undo.
//
// The order of a change: keep what will be destroyed (the first keep also records the
// old size, so a change that only appends calls keepSize first), change the file,
// complete() (the file synced), the line that says it is done, commit() (the journal
// removed). A line that says a change is done never stands above a change that was
// undone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "ops/change_in_progress.h"
#include "ops/journal.h"
#include "platform/file.h"
#include "run/run.h"

namespace gifscrib {

class ChangeGuard : private ChangeInProgress {
 public:
  // Whether a keep syncs the journal at once (the range is changed next), or more keeps
  // follow first and the last of them syncs.
  enum Then { changeNext, moreKeeps };

  explicit ChangeGuard(File& file);
  ~ChangeGuard();  // undoes the change unless it was committed
  ChangeGuard(const ChangeGuard&) = delete;
  ChangeGuard& operator=(const ChangeGuard&) = delete;

  // Records the file's size, before the change appends to it.
  void keepSize(Then then = changeNext);
  // Records count bytes at offset (fewer at the end of the file) before the change
  // overwrites them.
  void keep(std::int64_t offset, std::size_t count, Then then = changeNext);
  // Records bytes the caller has already read from offset.
  void keepCopy(std::int64_t offset, std::span<const std::uint8_t> original,
                Then then = changeNext);
  // Records count bytes at offset, any number of them, read in pieces (long runs of one
  // byte, as filler is, kept as runs): before a cut.
  void keepRange(std::int64_t offset, std::int64_t count, Then then = changeNext);
  // The change is made: the file is synced. A failure ends the run (and undoes it).
  void complete();
  // The change stays: its journal goes.
  void commit() noexcept;

 private:
  Journal& journal();
  void settle(Then then);
  File& file_;
  std::int64_t size_;
  std::optional<Journal> journal_;
  bool committed_ = false;
};

// Ends the run when a termination signal is being held back, so that the guards undo
// the change in progress before the signal is acted on. Long changes call it between
// pieces.
void stopIfSignalled(Run& run);

}  // namespace gifscrib
