// Runs the built program in a pseudo-terminal, the way a user's terminal does: the
// program's output drives a terminal emulator (libvterm) that answers its
// cursor-position query, keys are sent as a terminal sends them, and the test reads the
// emulated screen (characters, DOS attributes, cursor) and the terminal's modes.
// Needs libvterm: tests skip when kHaveVirtualTerminal is false.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/virtual_terminal.h"

namespace gifscrib::test {

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  bool answerCursorQuery = true;  // false: a terminal that never answers
  std::string before;             // shown before the program starts (a shell's lines)
  std::string typedAhead;         // keys typed before the program starts
  long long fileSizeLimit = 0;    // bytes a file may grow to (RLIMIT_FSIZE); 0: no limit
  std::string stdinPath;          // where standard input comes from; empty: the terminal
  std::string stdoutPath;         // where standard output goes; empty: the terminal
  std::string stderrPath;         // where standard error goes; empty: the terminal
  std::string term = "xterm";     // TERM of the program
  std::string locale = "C";       // LC_ALL of the program
  // Started as a shell starts a job: in a process group of its own, the terminal's
  // foreground group, under a session leader that waits for it (so a stop stops it).
  bool asJob = false;
  // What is started, the arguments after it: empty for the built program; a program
  // found on the PATH otherwise, with its first arguments (wine and a Windows program).
  std::vector<std::string> program;
};

struct ScreenPosition {
  int column = 0;  // 1-based
  int row = 0;
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options = {});
  ~PtySession();  // kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Starts GIFSCRIB_BINARY with the arguments in directory cwd, as the leader of a new
  // session whose controlling terminal is the pty. False when it could not be started.
  bool start(const std::vector<std::string>& args, const std::string& cwd);

  void send(std::string_view bytes);  // keys, as a terminal sends them
  // The window dragged to a new size: the emulator takes it, then the program is told
  // (the kernel sends it SIGWINCH).
  void resize(int columns, int rows);
  // Waits until text shows anywhere on the screen; false after the time-out.
  bool waitForText(std::string_view text, int timeoutMs = 5000);

  // The screen as the emulator shows it now (output that has arrived is taken in first).
  std::string row(int n);             // 1-based, UTF-8, trailing blanks dropped
  int cellAttr(int column, int row);  // as a DOS attribute
  ScreenPosition cursor();
  VirtualTerminal& screen();

  // Waits for the program to end: its exit code, 128 + the signal that killed it, or -1
  // after the time-out. Output it wrote before it ended is on the screen afterwards.
  int waitExit(int timeoutMs = 10000);
  void signal(int number);  // sends a signal to the program
  // Waits until the program is stopped (job control); false after the time-out.
  bool waitStopped(int timeoutMs = 5000);
  // Waits until it runs again after a stop; false after the time-out.
  bool waitRunning(int timeoutMs = 5000);
  void hangUp();  // closes the terminal, as when its window is closed

  // The terminal's modes now, and as they were before the program started.
  termios modes() const;
  const termios& modesAtStart() const { return modesAtStart_; }
  const std::string& output() const { return output_; }  // every byte the program wrote
  // Input still queued in the terminal for whoever reads it next (the shell), taken.
  std::string pendingInput();

 private:
  void pump(int timeoutMs);

  PtyOptions options_;
  VirtualTerminal screen_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes can be read after the program ends
  pid_t pid_ = -1;
  pid_t programPid_ = -1;  // the program itself (the job, when started as one)
  int exitResult_ = -1;
  termios modesAtStart_{};
  std::string output_;
};

// True when the terminal modes that matter to a shell are equal.
bool sameModes(const termios& a, const termios& b);

// Expects the terminal given back as the program found it: the same modes, the main
// screen, the cursor shown.
void expectGivenBack(PtySession& pty);

}  // namespace gifscrib::test
