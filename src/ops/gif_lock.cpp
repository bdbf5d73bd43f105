#include "ops/gif_lock.h"

#include <chrono>
#include <thread>

#include "ops/journal.h"
#include "platform/file_replace.h"
#include "run/run_end.h"
#include "screen/console_text.h"

namespace gifscrib {
namespace {

// How often a waiting run asks for the lock again and looks for a key.
constexpr std::chrono::milliseconds kRetryPause(20);
// How many times a run follows the name to a new file before it gives up.
constexpr int kMostReopens = 16;

}  // namespace

bool runMayChangeGif(const RunSettings& s) {
  return s.embedding() || s.removeSwitches > 0 || s.cleanup || s.stamp87 || s.stamp89 || s.backup;
}

void lockGifFile(Run& run) {
  const bool mayChange = runMayChangeGif(run.settings);
  const FileLock kind = mayChange ? FileLock::exclusive : FileLock::shared;
  waitForGifLock(run, *run.gifFile, kind);
  // A machine write that ran meanwhile may have put a new file under the name: the run
  // goes on with that one, so that what it does is not lost with the old.
  for (int reopened = 0; !namesOpenFile(run.gifFile->hostPath(), *run.gifFile); ++reopened) {
    const std::string path = run.gifFile->hostPath();
    std::optional<File> now = mayChange ? File::openReadWrite(path, NameForm::host)
                                        : File::openReadOnly(path, NameForm::host);
    if (!now || reopened == kMostReopens) {
      runtimeError(kFileNotFound, "open " + path, "the file was replaced while it was waited for");
    }
    run.gifFile->close();
    run.gifFile = std::move(now);
    waitForGifLock(run, *run.gifFile, kind);
  }
  // Held by this run now: a journal beside the file is a leftover, none of a live run's.
  recoverInterruptedChange(run, mayChange);
}

GifLockAttempt::GifLockAttempt(File& file, FileLock kind) : file_(file), kind_(kind) {}

GifLockAttempt::~GifLockAttempt() {
  if (gateHeld_) file_.unlockGate();
}

bool GifLockAttempt::tryOnce() {
  if (!gateHeld_) {
    if (!file_.tryLockGate(kind_)) return false;
    gateHeld_ = true;
  }
  if (!file_.tryLock(kind_)) {
    // A reader does not stand in the gate while it waits: a changer that comes after it
    // may go first, which is what the gate is for.
    if (kind_ == FileLock::shared) {
      file_.unlockGate();
      gateHeld_ = false;
    }
    return false;
  }
  file_.unlockGate();
  gateHeld_ = false;
  return true;
}

void waitForGifLock(Run& run, File& file, FileLock kind) {
  GifLockAttempt attempt(file, kind);
  if (attempt.tryOnce()) return;
  Console& con = run.console;
  con.lineEnd();
  con.clearToEndOfRow();
  writeTextLine(
      con, "Waiting for " + run.settings.gifName + ", in use by another run (Spacebar aborts) ...");
  con.present();
  // Polled rather than waited for in the host, so that a key can end the wait.
  while (!attempt.tryOnce()) {
    if (con.keyWaiting()) {
      con.writeLine("Abort chosen.");
      finish(run);
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace gifscrib
