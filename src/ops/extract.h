// Copying a comment's text into the next free X file beside the GIF file.
#pragma once
#include "run.h"

namespace gifscrib {

void extractComment(Run& run);

}  // namespace gifscrib
