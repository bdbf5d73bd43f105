// Removing a comment: truncation when only the trailer follows it, erasure otherwise.
#pragma once
#include "run.h"

namespace gifscrib {

// The removal requested by /r, /rx or /r[n], with its confirmation; sets removeLast to
// hand a numbered removal of the last comment over to the last-comment pass.
void removeComments(Run& run);

}  // namespace gifscrib
