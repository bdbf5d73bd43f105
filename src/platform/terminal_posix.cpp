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

int waitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    return ready;
  }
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
  winsize size{};
  int columns = 80;
  int rows = 25;
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }

  gFd = fd;
  gFound = found;
  gHaveFound = 1;

  termios raw = found;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl-Z is a key, as on the PC
  tcsetattr(fd, TCSANOW, &raw);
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
    const int byte = readByte(static_cast<int>(left));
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

bool TerminalDevice::inputWaiting() { return waitReadable(fd_, 0) > 0; }

int TerminalDevice::readByte(int timeoutMs) {
  const int ready = waitReadable(fd_, timeoutMs);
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

long long TerminalDevice::milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace gifscrib
