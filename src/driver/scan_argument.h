// The /a switch and its directory argument.
#pragma once
#include "run.h"

namespace gifscrib {

// Sets scanAll and scanDir when the command line asks for a directory scan, or ends the
// run with its problem; otherwise changes nothing.
void detectScanMode(Run& run);

}  // namespace gifscrib
