// The rollback journal of a change to a GIF file. Before a change overwrites or cuts
// bytes of the file, those bytes (and the file's size before the change) go into a
// journal beside it, on the disk before the file is touched; once the change is complete
// and synced the journal is removed. A journal still there when a run takes the file's
// lock is the leftover of a run that was killed (or of a power cut) part-way through its
// change: played back, it puts the file back exactly as it was.
//
// The journal: a header (a tag, the old size, a check) and then records, each the old
// content of one range (its bytes, or a run of one byte) with its own start and a check,
// so a record cut short by the kill is known and passed over (the file was not yet
// touched for it), and the records can be played back latest first.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/durable_files.h"
#include "platform/file.h"
#include "run/run.h"

namespace gifscrib {

// The journal's name beside the file at gifHostPath: the file's name followed by this.
inline constexpr std::string_view kJournalSuffix = ".gifscrib-journal";
std::string journalPathFor(const std::string& gifHostPath);

class Journal {
 public:
  // Begins the journal of a change to gif, whose size before the change is oldSize:
  // created beside it (never over an entry that exists), its header synced and then its
  // directory. A failure ends the run; the file has not been touched then.
  Journal(File& gif, std::int64_t oldSize);
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Records the old content of a range: bytes already read from offset, or count bytes
  // of the file read from offset (any number, in pieces; long runs of one byte kept as
  // runs). Nothing is synced: sync before the range is changed.
  void recordBytes(std::int64_t offset, std::span<const std::uint8_t> bytes);
  void recordRange(std::int64_t offset, std::int64_t count);
  void sync();

  // The change went wrong: the file is put back from the journal and synced, then the
  // journal is removed; left in place, for the next run, where that fails.
  bool rollBack() noexcept;
  // The change is complete and synced: the journal goes.
  void discard() noexcept;

 private:
  void append(std::span<const std::uint8_t> bytes);
  void recordRun(std::int64_t offset, std::int64_t length, std::uint8_t byte);
  File& gif_;
  File journal_;
  PreparedRemoval removal_;
  std::int64_t end_ = 0;  // the journal's length so far
  bool open_ = true;
};

// What a run that has just locked gif finds beside it.
enum class LeftoverJournal { none, incomplete, complete };
LeftoverJournal findLeftoverJournal(const File& gif);
// The same for the file at gifHostPath, which need not be open.
LeftoverJournal findLeftoverJournalOf(const std::string& gifHostPath);

// Plays a complete leftover journal back into gif (which is open for writing), syncs
// the file and removes the journal; false, both left as they are, where that failed.
bool playBackLeftoverJournal(File& gif) noexcept;

// Once the run holds its GIF file's lock: a complete leftover journal is played back when
// the run may change the file, with a NOTE line, and an incomplete one removed; a run
// that only reads the file ends with a PROBLEM line naming the journal instead.
void recoverInterruptedChange(Run& run, bool mayChange);

}  // namespace gifscrib
