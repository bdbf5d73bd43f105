// The two passes that connect the command line to the comment operations.
#pragma once
#include "run/run.h"

namespace gifscrib {

// View, extraction and removal of the last comment, after the search for it.
void runLastCommentOperations(Run& run);
// The numbered and all-comment operations after the search for all comments, the count of a GIF
// name given alone (ends the run) and the directory scan (ends the run).
void runAllCommentsOperations(Run& run);

}  // namespace gifscrib
