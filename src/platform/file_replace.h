// What replacing a file by a new one beside it needs from the host: where a name really
// leads (through symbolic links), how many names a file has, whether a name still leads
// to an open file, the owner and permissions carried over, a copy between two offsets,
// and the rename that puts the new file in the old one's place.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace gifscrib {

// Whether a file that is open may be renamed over (POSIX: yes; Windows: not while a
// handle of it is open, as the run's own is).
bool canReplaceOpenFile();

// The path of the file hostPath leads to once every symbolic link on the way is
// followed (absolute); hostPath itself when it cannot be resolved or the host has no
// links. A file is replaced there, so that the links keep leading to it.
std::string finalPathOf(const std::string& hostPath);

// How many directory entries name the open file (1 where the host cannot tell).
int linkCountOf(const File& file);

// Whether hostPath leads to the very file that is open as file (false when it leads to
// another or to nothing): a file replaced while a run waited for it is another file.
bool namesOpenFile(const std::string& hostPath, const File& file);

// Gives to the owner and group of from where the host permits it (passed over where it
// does not), then its permission bits. Call it before the rename and after the last
// write. A failure to set the bits ends the run.
void copyOwnerAndMode(const File& from, File& to);

// Copies count bytes at fromOffset of from to toOffset of to, in the kernel where it can.
// Returns the bytes copied (fewer only at the end of from). A failure ends the run; the
// fault hook counts each call as one write.
std::int64_t copyRange(File& from, std::int64_t fromOffset, File& to, std::int64_t toOffset,
                       std::int64_t count);

// Makes every one of the files durable (as File::sync does each), for far less than syncing
// them one after another: the writing out of all of them is begun before the first is
// waited for. False with the reason in failure when one could not be synced.
bool syncFiles(const std::vector<File*>& files, std::string& failure);

// Renames the file named fromPath to toPath, replacing what toPath names, in one step
// (either name survives a crash whole). A failure ends the run.
void renameOver(const std::string& fromPath, const std::string& toPath);

}  // namespace gifscrib
