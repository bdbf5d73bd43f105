/*
 * Opens and closes the POSIX null device, whose reads end immediately.
 */
#include "support/null_input.h"

#include <fcntl.h>
#include <unistd.h>

namespace gifscrib::test {

int openNullInput() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

void closeNullInput(int fd) { ::close(fd); }

}  // namespace gifscrib::test
