#include "platform/signals.h"

#include <windows.h>

#include <optional>

namespace gifscrib {
namespace {

// The console's control events (Ctrl-C, Ctrl-Break, the window closed, log-off, shut-down)
// reach the program on a thread of their own. A lock orders them against the deferrals:
// an event that comes while a deferral is open is only noted, and the outermost deferral
// acts on it when it ends; an event outside a deferral gives the console back and lets
// the default handler end the process, still holding the lock, so no change can begin.
SRWLOCK gLock = SRWLOCK_INIT;
int gDeferralDepth = 0;
bool gPending = false;
void (*volatile gGiveBack)() = nullptr;
void (*gHeldSignalHook)() noexcept = nullptr;
std::optional<SignalDeferral> gHeldToTheEnd;  // holdSignalsToTheEnd
bool gInstalled = false;

// The exit code of a process ended by Ctrl-C, as Windows gives it.
constexpr UINT kControlCExit = 0xC000013A;

BOOL WINAPI onControlEvent(DWORD) {
  AcquireSRWLockExclusive(&gLock);
  if (gDeferralDepth > 0) {
    gPending = true;
    ReleaseSRWLockExclusive(&gLock);
    return TRUE;
  }
  if (gGiveBack != nullptr) gGiveBack();
  // Not released: the default handler ends the process next.
  return FALSE;
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  if (gGiveBack != nullptr) gGiveBack();
  return EXCEPTION_CONTINUE_SEARCH;
}

void install() {
  if (gInstalled) return;
  gInstalled = true;
  SetConsoleCtrlHandler(&onControlEvent, TRUE);
}

}  // namespace

SignalDeferral::SignalDeferral() {
  install();
  AcquireSRWLockExclusive(&gLock);
  ++gDeferralDepth;
  ReleaseSRWLockExclusive(&gLock);
}

SignalDeferral::~SignalDeferral() {
  AcquireSRWLockExclusive(&gLock);
  const bool act = --gDeferralDepth == 0 && gPending;
  if (!act) {
    ReleaseSRWLockExclusive(&gLock);
    return;
  }
  // Still under the lock, so the control handler's thread cannot end the process midway.
  if (gHeldSignalHook != nullptr) gHeldSignalHook();
  if (gGiveBack != nullptr) gGiveBack();
  ExitProcess(kControlCExit);
}

void handleEndingSignals(void (*giveBack)()) {
  gGiveBack = giveBack;
  install();
  SetUnhandledExceptionFilter(&onCrash);
}

bool terminationSignalPending() {
  AcquireSRWLockShared(&gLock);
  const bool pending = gPending;
  ReleaseSRWLockShared(&gLock);
  return pending;
}

// Windows has no file-size signal; a write past a limit fails with an error. The console's
// control events are watched from the start.
void holdSignalsToTheEnd() {
  if (gHeldSignalHook != nullptr && !gHeldToTheEnd) gHeldToTheEnd.emplace();
}

bool signalsHeldToTheEnd() { return gHeldToTheEnd.has_value(); }

void releaseSignalsHeldToTheEnd() { gHeldToTheEnd.reset(); }

void setHeldSignalHook(void (*hook)() noexcept) { gHeldSignalHook = hook; }

void ignoreFileSizeSignal() { install(); }

void startWithEndingSignalsBlocked(const std::function<void()>& start) { start(); }

}  // namespace gifscrib
