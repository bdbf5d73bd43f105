/*
 * Opens and closes the Windows null device through C runtime descriptors.
 */
#include "support/null_input.h"

#include <fcntl.h>
#include <io.h>

namespace gifscrib::test {

int openNullInput() { return ::_open("NUL", _O_RDONLY | _O_BINARY); }

void closeNullInput(int fd) { ::_close(fd); }

}  // namespace gifscrib::test
