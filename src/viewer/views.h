// The three comment views (/v, /v[n], /va): header lines, the comment text, and the
// choice between an inline listing and the full-screen viewer.
#pragma once
#include "run.h"

namespace gifscrib {

void viewRequestedComments(Run& run);

}  // namespace gifscrib
