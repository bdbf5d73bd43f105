/*
 * Runs a program on a pseudo-terminal and plays the user at its other end. start opens the pair,
 * records the terminal modes and forks; the child makes the slave side its controlling terminal
 * and executes the program, directly or as a job below a session leader. Output moves only when
 * pump runs: it reads the master, feeds the screen model and can send the model's replies back.
 * The methods that look at the screen or wait therefore pump first or while they wait.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gifscrib::test {
namespace {

// Monotonic, so setting the system clock cannot stretch or cut a deadline.
long long nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A terminal may take only part of the bytes, so the rest is offered again; any error but an
// interrupted call ends the writing silently.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The session leader of a job: reports the job's process id, waits for it through its
// stops and ends as it ended.
[[noreturn]] void runJob(const PtyOptions& options, int report, char* const* argv) {
  const pid_t job = fork();
  if (job == 0) {
    ::close(report);
    // With a process group of its own the job can be stopped and continued apart from the session
    // leader.
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
    tcsetpgrp(0, getpid());
    signal(SIGTTOU, SIG_DFL);
    execvp(argv[0], argv);
    _exit(127);
  }
  (void)options;
  // The id travels as the raw bytes of a pid_t, which start reads back at the same size.
  writeAll(report, std::string_view(reinterpret_cast<const char*>(&job), sizeof job));
  ::close(report);
  for (;;) {
    int status = 0;
    // WUNTRACED makes a stop return here too. It is neither an exit nor a death by signal, so the
    // loop waits again.
    if (waitpid(job, &status, WUNTRACED) < 0) _exit(126);
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    // The leader cannot pass on a signal death as such, so it exits with the code waitExit would
    // give: 137 for signal 9.
    if (WIFSIGNALED(status)) _exit(128 + WTERMSIG(status));
  }
}

[[noreturn]] void startChild(const std::string& slaveName, const PtyOptions& options,
                             const std::vector<std::string>& args, const std::string& cwd,
                             int report) {
  // Only a session leader without a controlling terminal can acquire one, so this comes before the
  // open.
  setsid();
  const int tty = ::open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
  if (tty < 0) _exit(126);
  ioctl(tty, TIOCSCTTY, 0);
  auto redirect = [&](const std::string& path, int target) {
    const int fd = path.empty() ? tty : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(126);
    dup2(fd, target);
  };
  if (options.stdinPath.empty()) {
    dup2(tty, 0);
  } else {
    const int in = ::open(options.stdinPath.c_str(), O_RDONLY);
    if (in < 0) _exit(126);
    dup2(in, 0);
  }
  redirect(options.stdoutPath, 1);
  redirect(options.stderrPath, 2);
  // If the terminal itself was opened as 0, 1 or 2, closing it would take away a standard stream.
  if (tty > 2) ::close(tty);
  if (chdir(cwd.c_str()) != 0) _exit(126);
  setenv("TERM", options.term.c_str(), 1);
  setenv("LC_ALL", options.locale.c_str(), 1);
  const rlimit noCore{0, 0};  // SIGQUIT and crashes leave no core file behind
  setrlimit(RLIMIT_CORE, &noCore);
  if (options.fileSizeLimit > 0) {
    const auto limit = static_cast<rlim_t>(options.fileSizeLimit);
    const rlimit fileSize{limit, limit};
    setrlimit(RLIMIT_FSIZE, &fileSize);
  }
  // Ignored signals and the blocked mask survive exec, so whatever the test runner had set is
  // undone here.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv;
  std::vector<std::string> copies = options.program;
  if (copies.empty()) copies.push_back(GIFSCRIB_BINARY);
  copies.insert(copies.end(), args.begin(), args.end());
  // The pointers lead into the strings of copies, which must not grow or change from here on.
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (options.asJob) runJob(options, report, argv.data());
  execvp(copies.front().c_str(), argv.data());
  _exit(127);
}

}  // namespace

PtySession::PtySession(PtyOptions options)
    : options_(std::move(options)), screen_(options_.columns, options_.rows) {}

PtySession::~PtySession() {
  // A job is in another process group and would outlive its session leader, so it is killed by its
  // own id. A negative exitResult_ means the child has not been collected yet.
  if (programPid_ > 0 && programPid_ != pid_ && exitResult_ < 0) ::kill(programPid_, SIGKILL);
  if (pid_ > 0 && exitResult_ < 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

bool PtySession::start(const std::vector<std::string>& args, const std::string& cwd) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
  const char* name = ptsname(master_);
  if (name == nullptr) return false;
  const std::string slaveName = name;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options_.columns);
  size.ws_row = static_cast<unsigned short>(options_.rows);
  ioctl(master_, TIOCSWINSZ, &size);
  // The test keeps its own slave descriptor because modes() and pendingInput() work on it.
  // O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
  slave_ = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0 || tcgetattr(slave_, &modesAtStart_) != 0) return false;
  screen_.feed(options_.before);
  // Sent before the fork, so the keys are already queued when the program starts.
  if (!options_.typedAhead.empty()) {
    writeAll(master_, options_.typedAhead);
    pump(200);  // the echo shows the keys have reached the terminal's input queue
  }

  int report[2] = {-1, -1};
  if (options_.asJob && pipe(report) != 0) return false;
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    if (report[0] >= 0) ::close(report[0]);
    // A job's session leader does not exec: without these closed it would keep the
    // terminal from hanging up when the test ends.
    ::close(master_);
    ::close(slave_);
    startChild(slaveName, options_, args, cwd, report[1]);
  }
  programPid_ = pid_;
  if (options_.asJob) {
    ::close(report[1]);
    pid_t job = -1;
    // With the parent's write end closed, a child that ends before reporting gives a read of 0
    // bytes, and start fails instead of hanging.
    const bool told = ::read(report[0], &job, sizeof job) == sizeof job;
    ::close(report[0]);
    if (!told) return false;
    programPid_ = job;
  }
  return true;
}

namespace {

// The state letter of /proc/<pid>/stat: R, S, T (stopped) ...; 0 when it cannot be read.
char processState(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return 0;
  char line[512] = {};
  const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  const std::string text(line, n);
  // The command name stands in parentheses and may contain some itself, so the last one counts: in
  // "12 (a) b) S 1" the state is S.
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '\0';
}

}  // namespace

bool PtySession::waitStopped(int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  while (processState(programPid_) != 'T') {
    if (nowMs() >= deadline) return false;
    pump(20);
  }
  pump(50);  // what it wrote on its way out
  return true;
}

// Also true when the state cannot be read, as after the process is gone; it shows only that the
// program is not stopped.
bool PtySession::waitRunning(int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  while (processState(programPid_) == 'T') {
    if (nowMs() >= deadline) return false;
    pump(20);
  }
  return true;
}

// Waits up to timeoutMs for the first output, then takes whatever more is ready without waiting.
// With 0 it just drains, and with no output it serves the polling loops as their pause.
void PtySession::pump(int timeoutMs) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  int wait = timeoutMs;
  while (poll(&p, 1, wait) > 0 && (p.revents & POLLIN) != 0) {
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<std::size_t>(n));
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    const std::string replies = screen_.takeReplies();
    if (options_.answerCursorQuery) writeAll(master_, replies);
    wait = 0;
  }
}

void PtySession::send(std::string_view bytes) {
  pump(0);
  if (master_ >= 0) writeAll(master_, bytes);
}

void PtySession::resize(int columns, int rows) {
  // Output written for the old size has to reach the model before the model changes. The kernel is
  // told last, since that sends SIGWINCH to the foreground group, which may redraw at once.
  pump(0);
  screen_.resize(columns, rows);
  options_.columns = columns;
  options_.rows = rows;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

bool PtySession::waitForText(std::string_view text, int timeoutMs) {
  const long long deadline = nowMs() + timeoutMs;
  for (;;) {
    pump(0);
    // Looked at before the deadline, so a timeout of 0 still checks once.
    if (screen_.contains(text)) return true;
    if (nowMs() >= deadline) return false;
    pump(20);
  }
}

std::string PtySession::row(int n) {
  pump(0);
  return screen_.row(n);
}

int PtySession::cellAttr(int column, int row) {
  pump(0);
  return screen_.cellAttr(column, row);
}

ScreenPosition PtySession::cursor() {
  pump(0);
  return ScreenPosition{screen_.cursorColumn(), screen_.cursorRow()};
}

VirtualTerminal& PtySession::screen() {
  pump(0);
  return screen_;
}

int PtySession::waitExit(int timeoutMs) {
  // A child can be collected only once, so later calls answer from the stored result.
  if (exitResult_ >= 0) return exitResult_;
  if (pid_ <= 0) return -1;
  const long long deadline = nowMs() + timeoutMs;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pump(0);  // what it wrote before it ended
      // A death by signal 15 gives 143, as a shell reports it.
      exitResult_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitResult_;
    }
    if (nowMs() >= deadline) return -1;
    pump(20);
    // After hangUp pump returns at once, and without this sleep the loop would spin.
    if (master_ < 0) usleep(20000);
  }
}

void PtySession::signal(int number) {
  pump(0);
  // For a job this is the job itself, not the session leader waiting for it.
  if (programPid_ > 0) ::kill(programPid_, number);
}

// Closing the master hangs up the terminal, and the kernel sends SIGHUP to its session. Output is
// drained first because it cannot be read afterwards; the -1 values turn later reads and writes
// into no-ops.
void PtySession::hangUp() {
  pump(0);
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

std::string PtySession::pendingInput() {
  std::string input;
  if (slave_ < 0) return input;
  const int flags = fcntl(slave_, F_GETFL);
  // Without O_NONBLOCK the read would wait once the queue is empty. The keys returned are
  // consumed, so the program can no longer read them.
  fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
  char buffer[256];
  ssize_t n;
  while ((n = ::read(slave_, buffer, sizeof buffer)) > 0)
    input.append(buffer, static_cast<std::size_t>(n));
  fcntl(slave_, F_SETFL, flags);
  return input;
}

termios PtySession::modes() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Needs the slave still open, so it has to come before hangUp.
void expectGivenBack(PtySession& pty) {
  EXPECT_TRUE(sameModes(pty.modesAtStart(), pty.modes()));
  EXPECT_FALSE(pty.screen().alternateScreen());
  EXPECT_TRUE(pty.screen().cursorVisible());
}

}  // namespace gifscrib::test
