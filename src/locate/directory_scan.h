// The directory scan: the comment count of every GIF file of one directory, the current
// one or the one named after /a.
#pragma once
#include "run/run.h"

namespace gifscrib {

// Searches every regular file of the scan directory whose name ends in ".GIF" (any case,
// dot-files too), in byte order of the names, and writes one count row per GIF file and a
// note per file without a GIF signature. Ends the run with exit code 0; a file that
// cannot be opened for reading and writing ends it with the run-time error report.
[[noreturn]] void scanDirectory(Run& run);

}  // namespace gifscrib
