/*
 * Gives the kernel a whole-file sequential hint; a refusal is ignored.
 */
#include "platform/read_advice.h"

#include <fcntl.h>

namespace gifscrib {

void adviseSequentialReading(const File& file) {
  if (file.isOpen()) (void)posix_fadvise(file.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

}  // namespace gifscrib
