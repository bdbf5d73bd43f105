// Numbered backup copies of the GIF file.
#pragma once
#include "run.h"

namespace gifscrib {

void makeBackup(Run& run);

}  // namespace gifscrib
