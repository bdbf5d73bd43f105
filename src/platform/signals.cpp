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

SignalDeferral::~SignalDeferral() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace gifscrib
