#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal_device_posix.h"
#include "platform/write_all.h"

namespace gifscrib {
namespace {

constexpr int kCursorAnswerWaitMs = 500;
constexpr std::size_t kGiveBackMax = 256;

// What the signal handler needs, kept where it can reach it: one terminal per process.
int gFd = -1;
termios gFound{};
volatile sig_atomic_t gHaveFound = 0;
char gGiveBack[2][kGiveBackMax];
volatile std::size_t gGiveBackLength[2] = {0, 0};
volatile sig_atomic_t gGiveBackActive = 0;

// The modes the program runs the terminal in, put back after a stop.
termios gRaw{};
volatile sig_atomic_t gHaveRaw = 0;
// Window changes and returns from a stop, noted by their handlers and taken by the
// console; a byte in the pipe wakes a wait for a key.
volatile sig_atomic_t gWindowChanged = 0;
volatile sig_atomic_t gResumed = 0;
int gWakePipe[2] = {-1, -1};

}  // namespace

void giveTerminalBackFromSignal() {
  // Runs inside a signal handler: only async-signal-safe calls.
  if (gFd < 0) return;
  const int active = gGiveBackActive;
  // CAN first: it cancels an escape sequence the interrupted output may have left open.
  writeAll(gFd, "\x18");
  writeAll(gFd, std::string_view(gGiveBack[active], gGiveBackLength[active]));
  if (gHaveFound) tcsetattr(gFd, TCSANOW, &gFound);
}

namespace {

void wakeWaiter() {
  if (gWakePipe[1] < 0) return;
  const char byte = 0;
  (void)!::write(gWakePipe[1], &byte, 1);  // a full pipe has woken the waiter already
}

void onWindowChange(int) {
  const int savedErrno = errno;
  gWindowChanged = 1;
  wakeWaiter();
  errno = savedErrno;
}

// After a stop (or a continue without one): the program's modes again, and a redraw.
void takeTerminalAgain() {
  if (gFd >= 0 && gHaveRaw && gHaveFound) tcsetattr(gFd, TCSANOW, &gRaw);
  gResumed = 1;
  gWindowChanged = 1;  // the window may have changed while stopped
  wakeWaiter();
}

void onContinue(int) {
  const int savedErrno = errno;
  takeTerminalAgain();
  errno = savedErrno;
}

void installStopHandler();

// SIGTSTP: the terminal is given back as found, then the program stops the way the
// signal would have stopped it; once continued it takes the terminal again. A process
// group that no shell could continue (an orphaned one) is not stopped by the kernel, and
// the program goes on at once.
void onStop(int) {
  const int savedErrno = errno;
  giveTerminalBackFromSignal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  installStopHandler();
  takeTerminalAgain();
  errno = savedErrno;
}

void installStopHandler() {
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

void installTerminalHandlers() {
  if (gWakePipe[0] < 0 && pipe(gWakePipe) == 0) {
    for (int fd : gWakePipe) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  }
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onWindowChange;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = onContinue;
  sigaction(SIGCONT, &action, nullptr);
  struct sigaction old {};
  // A program started with stops ignored (no job control) keeps them ignored.
  if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) installStopHandler();
}

void drainWakePipe() {
  char bytes[64];
  while (gWakePipe[0] >= 0 && ::read(gWakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Waits until fd can be read: 1, 0 after the time-out, -1 when it failed, kInputEvent when
// a window change or a return from a stop came first (only with wakeOnEvents).
int waitReadable(int fd, int timeoutMs, bool wakeOnEvents = true) {
  pollfd p[2] = {{fd, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
  const bool watchPipe = wakeOnEvents && gWakePipe[0] >= 0;
  for (;;) {
    if (wakeOnEvents && (gWindowChanged || gResumed)) return kInputEvent;
    const int ready = poll(p, watchPipe ? 2 : 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && watchPipe && (p[1].revents & POLLIN) != 0) {
      drainWakePipe();
      if (gWindowChanged || gResumed) return kInputEvent;
      if ((p[0].revents & POLLIN) == 0) continue;
    }
    return ready > 0 ? 1 : ready;
  }
}

// The window size the terminal reports; nullopt when it reports none.
std::optional<TerminalSize> querySize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return TerminalSize{size.ws_col, size.ws_row};
  }
  return std::nullopt;
}

// The answer to "ESC [ 6 n" is "ESC [ row ; column R"; true when text ends with one.
bool endsWithPositionAnswer(const std::string& text, TerminalPosition& at) {
  const std::size_t escape = text.rfind('\x1b');
  if (escape == std::string::npos || text.size() < escape + 6 || text[escape + 1] != '[') {
    return false;
  }
  int numbers[2] = {0, 0};
  int which = 0;
  bool digits = false;
  for (std::size_t i = escape + 2; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (numbers[which] > 9999) return false;
      numbers[which] = numbers[which] * 10 + (c - '0');
      digits = true;
    } else if (c == ';' && which == 0 && digits) {
      which = 1;
      digits = false;
    } else {
      return false;
    }
  }
  if (which != 1 || !digits || numbers[0] < 1 || numbers[1] < 1) return false;
  at.row = numbers[0];
  at.column = numbers[1];
  return true;
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::open() {
  int fd;
  do {
    fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  termios found{};
  if (tcgetattr(fd, &found) != 0) {
    ::close(fd);
    return nullptr;
  }
  const TerminalSize size = querySize(fd).value_or(TerminalSize{80, 25});
  const int columns = size.columns;
  const int rows = size.rows;

  gFd = fd;
  gFound = found;
  gHaveFound = 1;

  termios raw = found;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Ctrl-Z is a key: the program stops itself where it waits for one, once the terminal
  // has been given back.
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(fd, TCSANOW, &raw);
  gRaw = raw;
  gHaveRaw = 1;
  installTerminalHandlers();
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(fd, columns, rows));
}

TerminalDevice::~TerminalDevice() {
  restore();
  gFd = -1;
  ::close(fd_);
}

void TerminalDevice::restore() {
  if (restored_) return;
  restored_ = true;
  gHaveFound = 0;
  gHaveRaw = 0;
  tcsetattr(fd_, TCSANOW, &gFound);
}

std::optional<TerminalPosition> TerminalDevice::askCursorPosition(std::string& strayBytes) {
  if (inputWaiting()) return std::nullopt;
  write("\x1b[6n");
  if (gone_) return std::nullopt;
  const long long deadline = milliseconds() + kCursorAnswerWaitMs;
  std::string received;
  TerminalPosition at;
  for (;;) {
    const long long left = deadline - milliseconds();
    if (left <= 0) break;
    // The answer is waited for whatever happens to the window meanwhile.
    const int byte = readNextByte(static_cast<int>(left), false);
    if (byte < 0) break;
    received += static_cast<char>(byte);
    if (byte == 'R' && endsWithPositionAnswer(received, at)) {
      strayBytes += received.substr(0, received.rfind('\x1b'));
      return at;
    }
  }
  strayBytes += received;
  return std::nullopt;
}

void TerminalDevice::write(std::string_view bytes) {
  if (!gone_ && writeAll(fd_, bytes) != 0) gone_ = true;
}

bool TerminalDevice::inputWaiting() { return waitReadable(fd_, 0) == 1; }

int TerminalDevice::readByte(int timeoutMs) { return readNextByte(timeoutMs, true); }

int TerminalDevice::readNextByte(int timeoutMs, bool wakeOnEvents) {
  const int ready = waitReadable(fd_, timeoutMs, wakeOnEvents);
  if (ready == kInputEvent) return kInputEvent;
  if (ready == 0) return kInputNotReady;
  if (ready < 0) return kInputEnded;
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return kInputNotReady;
    return kInputEnded;
  }
}

void TerminalDevice::setGiveBackSequence(std::string_view bytes) {
  const int next = 1 - gGiveBackActive;
  const std::size_t length = bytes.size() < kGiveBackMax ? bytes.size() : kGiveBackMax;
  if (length > 0) std::memcpy(gGiveBack[next], bytes.data(), length);
  gGiveBackLength[next] = length;
  gGiveBackActive = next;
}

TerminalEvents TerminalDevice::takeEvents() {
  TerminalEvents events;
  events.resumed = gResumed != 0;
  gResumed = 0;
  if (gWindowChanged) {
    gWindowChanged = 0;
    if (const std::optional<TerminalSize> size = querySize(fd_)) {
      events.size = size;
      columns_ = size->columns;
      rows_ = size->rows;
    }
  }
  return events;
}

void TerminalDevice::suspend() {
  if (restored_) return;
  raise(SIGTSTP);  // the stop handler gives the terminal back and takes it again
}

std::string askTerminal(std::string_view question) {
  // The bytes of one key arrive together; a pause this long ends the key.
  constexpr int kKeyBytePauseMs = 50;
  const std::unique_ptr<TerminalDevice> tty = TerminalDevice::open();
  if (!tty) return {};
  tty->write(question);
  std::string key;
  for (;;) {
    const int byte = tty->readByte(key.empty() ? -1 : kKeyBytePauseMs);
    if (byte == kInputEvent) {
      tty->takeEvents();
      continue;
    }
    if (byte < 0) break;
    key += static_cast<char>(byte);
  }
  const bool printable = key.size() == 1 && key[0] > ' ' && key[0] < 0x7F;
  tty->write(printable ? key + "\r\n" : std::string("\r\n"));
  return key;
}

long long TerminalDevice::milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace gifscrib
