// The directory scan: the comment count of every GIF file of one directory.
#pragma once
#include "run.h"

namespace gifscrib {

// Ends the run with exit code 0.
[[noreturn]] void scanDirectory(Run& run);

}  // namespace gifscrib
