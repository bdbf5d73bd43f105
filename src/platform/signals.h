// The signals that end the program (on Windows: Ctrl-C, Ctrl-Break and the console's
// close): holding them back while a file is being changed, so the change is complete or
// undone before one is acted on, and giving the terminal back before the program dies of
// one.
#pragma once
#include <functional>

namespace gifscrib {

// Holds back the terminations (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF and SIGXCPU), SIGPIPE, and the stop signal SIGTSTP, for its
// lifetime. Deferrals nest; the outermost one decides.
class SignalDeferral {
 public:
  SignalDeferral();   // blocks the signals
  ~SignalDeferral();  // the outermost one unblocks them; a pending signal is acted on then
  SignalDeferral(const SignalDeferral&) = delete;
  SignalDeferral& operator=(const SignalDeferral&) = delete;
};

// Installs handlers for the terminations and SIGPIPE, and for the crash signals
// (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL): each calls giveBack, which must be
// async-signal-safe, and then the program dies of the signal with its default action.
// A signal the program was started with ignored stays ignored. A held-back signal
// reaches its handler when the SignalDeferral ends.
void handleEndingSignals(void (*giveBack)());

// Holds the signals back from now until releaseSignalsHeldToTheEnd (called by main once
// the transcript is written), as a deferral does, where a held-signal hook is set (the
// run writes a transcript): once a run has completed
// a change, a signal that comes later waits until the run has written what it did.
// Repeated calls hold once.
void holdSignalsToTheEnd();
// Whether that hold is in place: a long step then asks terminationSignalPending and ends
// the run early.
bool signalsHeldToTheEnd();
// Ends that hold (nothing when there is none); a signal held back is acted on then.
void releaseSignalsHeldToTheEnd();

// Sets what the outermost deferral calls, in the program's normal flow, when it ends with
// a termination held back, just before the signal is let through: the place to write
// what the run has to show (the transcript), which a signal handler cannot. Must not
// throw.
void setHeldSignalHook(void (*hook)() noexcept);

// True when a termination signal is held back, waiting for the deferral to end; a long
// change polls this to stop early and undo itself.
bool terminationSignalPending();

// Makes a write past the file-size limit fail with an error instead of ending the
// process, so that the change it belongs to can still be undone. Called once at start.
void ignoreFileSizeSignal();

// Runs start with the signals a SignalDeferral holds back blocked on this thread, so that
// the threads it starts inherit them blocked: such a signal always reaches a thread that
// was running before (the screen's), never a worker. This thread's mask is as before
// afterwards; a signal that came meanwhile is acted on then. (Windows delivers console
// events on a thread of their own: start is only called.)
void startWithEndingSignalsBlocked(const std::function<void()>& start);

}  // namespace gifscrib
