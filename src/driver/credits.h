// The two credit writers: the title credit inside the usage box and the hidden credit.
#pragma once
#include "run/run.h"

namespace gifscrib {

// Writes the 17 characters of the title credit at the cursor in the current attribute,
// without a line end.
void writeTitleCredit(Run& run);

// On the row below the cursor, the 25-character credit line in blinking yellow on blue;
// the cursor ends at the start of the next row, which is blank in light grey on black,
// the attribute left current. Ends the run with exit code 0.
[[noreturn]] void showHiddenCredit(Run& run);

}  // namespace gifscrib
