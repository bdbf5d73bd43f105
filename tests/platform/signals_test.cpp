#include "platform/signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace gifscrib {
namespace {

int gReport = -1;  // the pipe a child reports its steps on

void note(const char* step) {
  if (::write(gReport, step, 1) != 1) _exit(3);
}
void giveBack() { note("G"); }

struct ChildEnd {
  std::string steps;
  int signal = 0;  // the signal that ended it, or 0
  int exitCode = -1;
};

// Runs body in a child process that has the ending-signal handlers installed.
template <typename Body>
ChildEnd inChild(Body body) {
  int fds[2];
  EXPECT_EQ(0, pipe(fds));
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    ::close(fds[0]);
    gReport = fds[1];
    body();
    _exit(0);
  }
  ::close(fds[1]);
  ChildEnd end;
  char c;
  while (::read(fds[0], &c, 1) == 1) end.steps += c;
  ::close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  return end;
}

TEST(EndingSignals, HeldBackUntilTheChangeIsDoneThenTheTerminalIsGivenBack) {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(s);
    const ChildEnd end = inChild([s] {
      handleEndingSignals(&giveBack);
      {
        SignalDeferral deferral;
        kill(getpid(), s);
        note(terminationSignalPending() ? "P" : "-");
        note("C");  // the change completes
      }
      note("X");  // never reached
    });
    EXPECT_EQ("PCG", end.steps);
    EXPECT_EQ(s, end.signal);
  }
}

TEST(EndingSignals, ASignalStartedIgnoredStaysIgnored) {
  const ChildEnd end = inChild([] {
    signal(SIGHUP, SIG_IGN);
    handleEndingSignals(&giveBack);
    kill(getpid(), SIGHUP);
    note("A");
  });
  EXPECT_EQ("A", end.steps);
  EXPECT_EQ(0, end.exitCode);
}

TEST(EndingSignals, ACrashGivesTheTerminalBackToo) {
  const ChildEnd end = inChild([] {
    handleEndingSignals(&giveBack);
    abort();
  });
  EXPECT_EQ("G", end.steps);
  EXPECT_EQ(SIGABRT, end.signal);
}

// A stop asked for during a change waits for its end, and is no reason to stop the
// change early.
TEST(StopSignal, HeldBackUntilTheChangeIsDone) {
  const ChildEnd end = inChild([] {
    signal(SIGTSTP, [](int) { note("S"); });
    {
      SignalDeferral deferral;
      kill(getpid(), SIGTSTP);
      note(terminationSignalPending() ? "P" : "-");
      note("C");
    }
    note("E");
  });
  EXPECT_EQ("-CSE", end.steps);
  EXPECT_EQ(0, end.exitCode);
}

}  // namespace
}  // namespace gifscrib
