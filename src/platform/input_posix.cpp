/*
 * Takes one byte from a descriptor, with poll deciding first whether to wait or give up.
 */
#include "platform/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace gifscrib {

int readInputByte(int fd, bool wait) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, wait ? -1 : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return kInputEnded;
    if (ready == 0) return kInputNotReady;
    break;
  }
  // Unsigned, so byte 0xFF returns 255 and not -1, which is kInputEnded.
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = read(fd, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return kInputEnded;
  }
}

}  // namespace gifscrib
