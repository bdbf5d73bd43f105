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

}  // namespace gifscrib
