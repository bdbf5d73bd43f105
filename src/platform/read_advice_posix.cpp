/*
 * Passes read hints for open files to posix_fadvise and ignores its result.
 */
#include "platform/read_advice.h"

#include <fcntl.h>

namespace gifscrib {

void adviseSequentialReading(const File& file) {
  if (file.isOpen()) (void)posix_fadvise(file.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

void adviseWillRead(const File& file, std::int64_t offset, std::int64_t length) {
  // posix_fadvise takes length 0 as "to the end of the file", so empty ranges stop here.
  if (file.isOpen() && length > 0) {
    (void)posix_fadvise(file.descriptor(), static_cast<off_t>(offset), static_cast<off_t>(length),
                        POSIX_FADV_WILLNEED);
  }
}

}  // namespace gifscrib
