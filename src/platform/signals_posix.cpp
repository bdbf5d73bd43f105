#include "platform/signals.h"

#include <signal.h>

#include <cerrno>

namespace gifscrib {
namespace {

// A stop (SIGTSTP) is held back too: a change is never left half done while the program
// stands still; it is not a termination, so no change stops early for it. Nor does a
// closed pipe (SIGPIPE: the reader of the transcript went away): the change is finished,
// and the program ends quietly when the deferral ends.
constexpr int kDeferredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGPIPE};
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
                                  SIGABRT, SIGSEGV, SIGBUS, SIGFPE,  SIGILL};

void (*volatile gGiveBack)() = nullptr;

// The mask before the outermost deferral, and how many deferrals are open (all on the
// program's one thread).
sigset_t gMaskBefore;
int gDeferralDepth = 0;

void onEndingSignal(int signal) {
  const int savedErrno = errno;
  if (gGiveBack != nullptr) gGiveBack();
  errno = savedErrno;
  // SA_RESETHAND has put the default action back and SA_NODEFER leaves the signal
  // unblocked, so this ends the program the way the signal would have.
  raise(signal);
}

}  // namespace

SignalDeferral::SignalDeferral() {
  if (gDeferralDepth++ > 0) return;
  sigset_t block;
  sigemptyset(&block);
  for (int s : kDeferredSignals) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &gMaskBefore);
}

SignalDeferral::~SignalDeferral() {
  if (--gDeferralDepth == 0) sigprocmask(SIG_SETMASK, &gMaskBefore, nullptr);
}

void handleEndingSignals(void (*giveBack)()) {
  gGiveBack = giveBack;
  for (int s : kEndingSignals) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(s, &action, nullptr);
  }
}

bool terminationSignalPending() {
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
         sigismember(&pending, SIGHUP) == 1 || sigismember(&pending, SIGQUIT) == 1;
}

void ignoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace gifscrib
