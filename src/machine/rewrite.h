// Replacing a GIF file by a new one with the content a machine write makes: written
// beside it in the same directory under a temporary name (created exclusively, locked, a
// name no user file has), given the old file's permissions and, where the host permits,
// its owner and group, synced, renamed over the old name and the directory synced. At
// any instant the name leads to the old file or the new one, whole; a run that fails or
// is stopped removes its temporary file, and one killed outright leaves it for the next
// run in that directory to remove. A symbolic link keeps leading where it led: the file
// at its end is the one replaced.
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "machine/write_plan.h"
#include "platform/file.h"

namespace gifscrib {

// Writes old[0, tail.from) and the tail's pieces into a new file beside the file hostPath
// leads to and puts it in that file's place (the caller has removed the leftovers there). gif is
// the old file, open and locked; the new one is returned open and locked. A failure ends the run
// with the old file in place and no temporary file left. With laterSyncs, the directory is not
// synced at once but named there, for the caller to sync once for all the files it replaces in it
// (syncDirectories).
File replaceFile(File& gif, const std::string& hostPath, const NewTail& tail,
                 std::set<std::string>* laterSyncs = nullptr);

// A new file written beside the old one and given its permissions, but neither synced nor
// yet in the old one's place: until placeReplacements, the old name leads to the old file.
// Dropped unplaced, the new file is removed.
class PendingReplacement {
 public:
  virtual ~PendingReplacement() = default;
  // The new file, open and locked.
  virtual File& file() = 0;
  // Its size, for sizing a batch.
  virtual std::int64_t size() const = 0;
};

// Writes the new file as replaceFile does, short of the sync and the rename.
std::unique_ptr<PendingReplacement> writeReplacement(File& gif, const std::string& hostPath,
                                                     const NewTail& tail);

// Puts each pending new file in its old one's place, in order: all of them made durable
// first, together (far cheaper than one by one), then each renamed over its old name; the
// directories are named in laterSyncs for the caller to sync once. Returns, for each, the
// new file (open, locked, under the file's name), or nullopt and in failures[i] why not: that
// file's name still leads to its old file, whole, and its new one is removed.
std::vector<std::optional<File>> placeReplacements(
    std::vector<std::unique_ptr<PendingReplacement>>& pending, std::set<std::string>& laterSyncs,
    std::vector<std::string>& failures);

// Syncs each directory that holds one of the paths. False when one failed.
bool syncDirectories(const std::set<std::string>& paths);

// Ends the run when an ending signal is being held back, so that the change in progress
// is undone before it is acted on; file names the file in the report.
void stopIfSignalledDuring(const File& file);

// Removes what killed runs left behind in the directory of hostPath: temporary files
// whose writer has gone. Failures are passed over.
void removeLeftoversBeside(const std::string& hostPath);

}  // namespace gifscrib
