#include "locate/directory_scan.h"

#include "run_end.h"

namespace gifscrib {

void scanDirectory(Run&) { throw RunEnd{0, {}}; }

}  // namespace gifscrib
