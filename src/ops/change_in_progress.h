// What every owner of an unfinished change to a file is built on: the ending signals
// (signals.h) held back for the owner's whole life. As the owner's
// base it is in place before the owner records or creates anything, and it ends only after
// the owner's destructor has undone what was not completed, so a signal that arrives
// during a change is acted on once the files are as they were, or the change complete.
#pragma once
#include "platform/fault_injection.h"
#include "platform/signals.h"

namespace gifscrib {

class ChangeInProgress {
 public:
  ChangeInProgress(const ChangeInProgress&) = delete;
  ChangeInProgress& operator=(const ChangeInProgress&) = delete;

 protected:
  ChangeInProgress() { noteChangeOpened(); }
  ~ChangeInProgress() { noteChangeClosed(); }

 private:
  SignalDeferral deferral_;
};

}  // namespace gifscrib
