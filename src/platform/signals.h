// Holding back the termination signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) while a file is
// being changed, so the change is complete or undone before the signal is acted on.
#pragma once
#include <signal.h>

namespace gifscrib {

class SignalDeferral {
 public:
  SignalDeferral();   // blocks the signals
  ~SignalDeferral();  // puts the previous mask back; a pending signal is delivered then
  SignalDeferral(const SignalDeferral&) = delete;
  SignalDeferral& operator=(const SignalDeferral&) = delete;

 private:
  sigset_t previous_;
};

// True when a termination signal is held back, waiting for the deferral to end; a long
// change polls this to stop early and undo itself.
bool terminationSignalPending();

// Makes a write past the file-size limit fail with an error instead of ending the
// process, so that the change it belongs to can still be undone. Called once at start.
void ignoreFileSizeSignal();

}  // namespace gifscrib
