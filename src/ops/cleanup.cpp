#include "ops/cleanup.h"

namespace gifscrib {

void runCleanupAndStamp(Run&) {}
void cleanTrailingBytes(Run&) {}
void stampVersion(Run&) {}

}  // namespace gifscrib
