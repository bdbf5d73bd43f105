// Hints to the host about how a file is about to be read, so that long searches find
// their bytes already on the way. Hints only: a host that ignores them reads the same.
#pragma once
#include "platform/file.h"

namespace gifscrib {

// The file will be read from start to end in order.
void adviseSequentialReading(const File& file);

}  // namespace gifscrib
