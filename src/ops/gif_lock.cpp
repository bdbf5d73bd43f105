#include "ops/gif_lock.h"

#include <chrono>
#include <thread>

#include "ops/journal.h"
#include "run/run_end.h"
#include "screen/console_text.h"

namespace gifscrib {
namespace {

// How often a waiting run asks for the lock again and looks for a key.
constexpr std::chrono::milliseconds kRetryPause(20);

}  // namespace

bool runMayChangeGif(const RunSettings& s) {
  return s.embedding() || s.removeSwitches > 0 || s.cleanup || s.stamp87 || s.stamp89 || s.backup;
}

void lockGifFile(Run& run) {
  const bool mayChange = runMayChangeGif(run.settings);
  waitForGifLock(run, *run.gifFile, mayChange ? FileLock::exclusive : FileLock::shared);
  // Held by this run now: a journal beside the file is a leftover, none of a live run's.
  recoverInterruptedChange(run, mayChange);
}

void waitForGifLock(Run& run, File& file, FileLock kind) {
  if (file.tryLock(kind)) return;
  Console& con = run.console;
  con.lineEnd();
  con.clearToEndOfRow();
  writeTextLine(
      con, "Waiting for " + run.settings.gifName + ", in use by another run (Spacebar aborts) ...");
  con.present();
  // Polled rather than waited for in the host, so that a key can end the wait.
  while (!file.tryLock(kind)) {
    if (con.keyWaiting()) {
      con.writeLine("Abort chosen.");
      finish(run);
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace gifscrib
