#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <optional>

namespace gifscrib {
namespace {

// Every signal that ends the program by default and can be caught, but for the crashes:
// each is held back during a change, which then stops early and is undone (or completes)
// before the signal is acted on.
constexpr int kTerminations[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
// A stop (SIGTSTP) is held back too: a change is never left half done while the program
// stands still; it is not a termination, so no change stops early for it. Nor does a
// closed pipe (SIGPIPE: the reader of the transcript went away): the change is finished,
// and the program ends quietly when the deferral ends.
constexpr int kHeldToo[] = {SIGTSTP, SIGPIPE};
constexpr int kCrashes[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void (*volatile gGiveBack)() = nullptr;
void (*gHeldSignalHook)() noexcept = nullptr;
std::optional<SignalDeferral> gHeldToTheEnd;  // holdSignalsToTheEnd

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
  for (int s : kTerminations) sigaddset(&block, s);
  for (int s : kHeldToo) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &gMaskBefore);
}

SignalDeferral::~SignalDeferral() {
  if (--gDeferralDepth != 0) return;
  if (gHeldSignalHook != nullptr && terminationSignalPending()) gHeldSignalHook();
  sigprocmask(SIG_SETMASK, &gMaskBefore, nullptr);
}

void holdSignalsToTheEnd() {
  if (gHeldSignalHook != nullptr && !gHeldToTheEnd) gHeldToTheEnd.emplace();
}

bool signalsHeldToTheEnd() { return gHeldToTheEnd.has_value(); }

void releaseSignalsHeldToTheEnd() { gHeldToTheEnd.reset(); }

void setHeldSignalHook(void (*hook)() noexcept) { gHeldSignalHook = hook; }

void handleEndingSignals(void (*giveBack)()) {
  gGiveBack = giveBack;
  auto handle = [](int s) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(s, &action, nullptr);
  };
  for (int s : kTerminations) handle(s);
  handle(SIGPIPE);
  for (int s : kCrashes) handle(s);
}

bool terminationSignalPending() {
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) != 0) return false;
  for (int s : kTerminations) {
    if (sigismember(&pending, s) == 1) return true;
  }
  return false;
}

void ignoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

void startWithEndingSignalsBlocked(const std::function<void()>& start) {
  sigset_t block;
  sigset_t before;
  sigemptyset(&block);
  for (int s : kTerminations) sigaddset(&block, s);
  for (int s : kHeldToo) sigaddset(&block, s);
  pthread_sigmask(SIG_BLOCK, &block, &before);
  try {
    start();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace gifscrib
