/*
 * Starts the directory scan when the settings ask for it.
 */
#include "locate/dispatch.h"

#include "locate/directory_scan.h"

namespace gifscrib {

void runLastCommentOperations(Run&) {}
// Returns only when scanAll is unset: scanDirectory ends the run.
void runAllCommentsOperations(Run& run) {
  if (run.settings.scanAll) scanDirectory(run);
}

}  // namespace gifscrib
