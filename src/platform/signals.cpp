/*
 * Blocks four termination signals for a SignalDeferral's lifetime and can tell whether one is
 * pending meanwhile.
 */
#include "platform/signals.h"

namespace gifscrib {

SignalDeferral::SignalDeferral() {
  sigset_t block;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGHUP);
  sigaddset(&block, SIGQUIT);
  sigprocmask(SIG_BLOCK, &block, &previous_);
}

// Restores the saved mask instead of unblocking, so signals blocked before the deferral, as by an
// outer one, stay blocked.
SignalDeferral::~SignalDeferral() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

bool terminationSignalPending() {
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
         sigismember(&pending, SIGHUP) == 1 || sigismember(&pending, SIGQUIT) == 1;
}

void ignoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace gifscrib
