// The /a switch and its directory argument: recognised before any other argument is
// looked at, so no other argument is interpreted in scan mode.
#pragma once
#include "run/run.h"

namespace gifscrib {

// Sets scanAll (and scanDir) when an argument asks for a directory scan, or ends the run
// with its problem; otherwise changes nothing. A switch word (an argument beginning with
// "/") holding "/A" in any case counts; a word of the quoted text, a name or a host path
// never does.
void detectScanMode(Run& run);

// For a command line of exactly two arguments, /a at the given position: checks the other
// argument, makes it current to test that it can be entered, and sets scanAll, scanDir
// (its DOS form, as the host reports it, ending with "\"; a host path, or a word without
// a drive or "\" that names a directory of the working one, as the host stores it,
// ending with a separator) and scanHostDir; the working directory is put back. Ends the run with
// its problem when the directory cannot be used.
void takeScanDirectory(Run& run, int position);

}  // namespace gifscrib
