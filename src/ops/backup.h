// Numbered backup copies of the GIF file (NAME.BK1 to NAME.BK9), made before anything
// in the run changes it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "run/run.h"

namespace gifscrib {

// Copies the GIF file to the next free backup name: content, permissions and times,
// flushed before "Completed.". The GIF file stays the file the run works on. All nine
// names taken: the problem report. A failed copy removes what it made of the backup and
// ends the run with the run-time error report.
void makeBackup(Run& run);

// The first backup name that is free, the ninth when the names could not be checked; the
// problem report when all nine exist.
std::string chooseBackupName(Run& run);

// The GIF name up to and including its last '.', followed by "BK" and the digit. Of a
// host path, only a '.' of the last component past its first character counts, and a
// name without one is followed by ".BK" and the digit: art/pic.gif gives art/pic.BK1,
// art/notes gives art/notes.BK1.
std::string backupName(std::string_view gifName, int number, NameForm form = NameForm::dos);

}  // namespace gifscrib
