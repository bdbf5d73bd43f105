#include "driver/scan_argument.h"

namespace gifscrib {

void detectScanMode(Run&) {}

}  // namespace gifscrib
