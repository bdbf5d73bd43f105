// What a file does alike on every host: single bytes through the ranged reads and writes.
#include "platform/file.h"

#include "base/run_end.h"

namespace gifscrib {

std::uint8_t File::readByteAt(std::int64_t offset) {
  std::uint8_t byte = 0;
  if (readAt(offset, std::span(&byte, 1)) != 1) {
    runtimeError(kDiskReadError, "read " + hostPath_, "read past the end of the file");
  }
  return byte;
}

void File::writeByteAt(std::int64_t offset, std::uint8_t byte) {
  writeAt(offset, std::span<const std::uint8_t>(&byte, 1));
}

}  // namespace gifscrib
