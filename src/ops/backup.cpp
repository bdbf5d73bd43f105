#include "ops/backup.h"

namespace gifscrib {

void makeBackup(Run&) {}

}  // namespace gifscrib
