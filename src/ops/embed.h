// Appending a new comment to the GIF file.
#pragma once
#include "run.h"

namespace gifscrib {

void embedComment(Run& run);

}  // namespace gifscrib
