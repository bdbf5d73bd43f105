// What makes a change last through a crash and a new file appear whole: syncing a
// directory after a name in it came or went, removing a name, giving a finished file its
// final name without replacing anything, and the temporary names files are written under
// until then. A temporary name is recognised by its prefix; a run holds a lock on each
// temporary file it writes, so a later run removes only those whose writer has gone.
#pragma once
#include <string>
#include <string_view>

#include "platform/file.h"

namespace gifscrib {

// Every temporary name begins with this, followed by the run's process number and a
// count; none ends in an extension the program lists.
inline constexpr std::string_view kTemporaryPrefix = ".gifscrib-part-";

// The directory part of a host path, up to and including its last separator; empty for
// the working directory.
std::string hostDirectoryOf(std::string_view hostPath);

// Flushes the directory that holds hostPath, so that a name just made or removed in it
// stays so after a power cut. False where it failed; a host without the means does
// nothing and gives true.
bool syncDirectoryOf(const std::string& hostPath) noexcept;

// Removes the name; true when it is gone (or was never there).
bool removeHostName(const std::string& hostPath) noexcept;

// A name made ready to be removed in advance (the host's form of it built now), so that
// removing it later needs no memory and cannot fail for the want of it.
class PreparedRemoval {
 public:
  explicit PreparedRemoval(const std::string& hostPath);
  bool remove() const noexcept;  // as removeHostName

 private:
  std::string path_;
  std::wstring wide_;  // the name as Windows takes it
};

// Creates a new empty file under a fresh temporary name in directory hostDir (empty:
// the working directory), readable and writable by the owner only, locked for this run
// until it is closed. A failure ends the run with the DOS number of the create.
File createTemporaryFile(const std::string& hostDir);

// Gives file, complete and synced under its temporary name, the name finalPath, never
// replacing an entry that exists, and closes it; the directory is synced. False when
// finalPath exists: the file is then closed and still under its temporary name. Any
// other failure ends the run.
bool placeFile(File& file, const std::string& finalPath);

// Removes the temporary files in hostDir that a run killed while writing them left
// behind: those whose lock can be taken. Failures to remove one are passed over (memory
// running out ends the run, as everywhere). How many it removed.
int removeLeftoverTemporaries(const std::string& hostDir);

}  // namespace gifscrib
