// The backward search for the last comment of the GIF file.
#pragma once
#include "run.h"

namespace gifscrib {

// Fills run.lastComment (all zero when the file has none, after saying so), writing the
// search's header and progress line; ends the run on an abort key or an abnormal end.
void findLastComment(Run& run);

}  // namespace gifscrib
