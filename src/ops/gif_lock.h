// Keeping runs that meet on one GIF file apart: a run that may change the file holds it
// alone, runs that only read it share it. Each run takes its lock once, right after its
// command line is read, and holds it until the file is closed at its end, so two runs
// never wait for each other.
#pragma once
#include "platform/file.h"
#include "run/run.h"

namespace gifscrib {

// Whether the run may change the GIF file: embedding, removal, cleanup, a version stamp
// or a backup. Counting, viewing and extracting only read it.
bool runMayChangeGif(const RunSettings& settings);

// Locks the run's GIF file, exclusive when the run may change it, shared otherwise (see
// waitForGifLock); then a change a killed run left unfinished is undone, or reported by a
// run that only reads (recoverInterruptedChange).
void lockGifFile(Run& run);

// Taking the lock through the gate (File::tryLockGate), so that a run that waits to change
// the file is served before readers that come after it: it waits only for the readers that
// were in before it. A changer keeps the gate from its first attempt until it holds the
// lock; a reader passes through it on each attempt. The gate is given up by the
// destructor at the latest.
class GifLockAttempt {
 public:
  GifLockAttempt(File& file, FileLock kind);
  ~GifLockAttempt();
  GifLockAttempt(const GifLockAttempt&) = delete;
  GifLockAttempt& operator=(const GifLockAttempt&) = delete;

  // One attempt without waiting: true once the lock is held.
  bool tryOnce();

 private:
  File& file_;
  FileLock kind_;
  bool gateHeld_ = false;
};

// Locks file (the GIF file named gifName in the settings) as kind. While another run holds
// a lock that conflicts, writes an empty line and "Waiting for <gifName>, in use by another
// run (Spacebar aborts) ..." and waits; a key ends the wait with "Abort chosen." and
// finish, the key left waiting as a search's abort leaves it. The file's sizeAtOpen is then
// its size as locked.
void waitForGifLock(Run& run, File& file, FileLock kind);

}  // namespace gifscrib
