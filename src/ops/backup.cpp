/*
 * Copies the GIF file to the first free numbered name. makeBackup takes the name from
 * chooseBackupName, fills a PartialFile under it, and places it only after content and attributes
 * are complete.
 */
#include "ops/backup.h"

#include <algorithm>

#include "ops/change_guard.h"
#include "ops/partial_file.h"
#include "platform/directory.h"
#include "platform/file_copy.h"
#include "platform/file_names.h"
#include "run/run_end.h"
#include "screen/console_text.h"

namespace gifscrib {
namespace {

constexpr std::int64_t kCopyPiece = 8 << 20;

}  // namespace

std::string backupName(std::string_view gifName, int number, NameForm form) {
  std::size_t dot = gifName.rfind('.');
  if (form == NameForm::host) {
    const std::size_t leafStart = directoryPart(gifName, form).size();
    // A dot in a directory name, or one that starts the last component, begins no extension; the
    // whole name is then the base, so art.d/pic gives art.d/pic.BK1.
    if (dot == std::string_view::npos || dot <= leafStart) dot = gifName.size();
  }
  std::string base(dot == std::string_view::npos ? gifName : gifName.substr(0, dot));
  return base + ".BK" + std::to_string(number);
}

std::string chooseBackupName(Run& run) {
  for (int i = 1; i <= 9; ++i) {
    const RunSettings& s = run.settings;
    const std::string candidate = backupName(s.gifName, i, s.gifNameForm);
    const std::optional<bool> exists = nameExists(candidate, s.gifNameForm);
    if (exists && !*exists) return candidate;
    // An unknown answer moves on to the next number; the ninth is returned unchecked, and create()
    // in makeBackup then finds out whether it is taken.
    if (!exists && i == 9) return candidate;
  }
  reportProblem(run, "PROBLEM: To continue, you must delete at least one existing backup file.");
}

void makeBackup(Run& run) {
  const std::string name = chooseBackupName(run);
  run.console.lineEnd();
  writeTextLine(run.console, "Making backup " + name + " of " + run.settings.gifName + " ...");

  File& gif = *run.gifFile;
  PartialFile copy;
  // Written readable by the owner only; it gets the GIF file's permissions once whole.
  if (!copy.create(name, run.settings.gifNameForm)) {
    // Covers a name taken since it was chosen, too.
    runtimeError(kAccessDenied, "create " + name, "a file of that name exists");
  }
  copyDataStretches(gif, copy.file(), gif.size(), kCopyPiece, [&run] { stopIfSignalled(run); });
  copyFileAttributes(gif, copy.file());
  copy.place();
  run.console.writeLine("Completed.");
}

}  // namespace gifscrib
