// Removing 0x00 and 0x1A bytes behind the GIF trailer, and the version stamp.
#pragma once
#include "run.h"

namespace gifscrib {

// The driver's step: nothing when a text is to be embedded; otherwise /c, then /87, /89.
void runCleanupAndStamp(Run& run);
void cleanTrailingBytes(Run& run);
void stampVersion(Run& run);

}  // namespace gifscrib
