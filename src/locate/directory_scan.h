// The directory scan: the comment count of every GIF file of one directory, the current
// one or the one named after /a.
#pragma once
#include "run/run.h"

namespace gifscrib {

// The threads a scan searches its files with: as many as the cores the process may use,
// at most 16.
int scanWorkerCount();

// Searches every regular file of the scan directory whose name ends in ".GIF" (any case,
// dot-files too), in byte order of the names, and writes one count row per GIF file and a
// note per file without a GIF signature. Ends the run with exit code 0; a file that
// cannot be opened for reading and writing ends it with the run-time error report. The
// files are opened, read and searched by scanWorkerCount() worker threads ahead of the
// screen, which shows every file as a scan on one thread would, in the same order; the
// workers have stopped when the run ends.
[[noreturn]] void scanDirectory(Run& run);
// The same with this many workers; 1 or fewer: every file on this thread.
[[noreturn]] void scanDirectory(Run& run, int workers);

}  // namespace gifscrib
