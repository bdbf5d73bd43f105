#include "ops/removal.h"

namespace gifscrib {

void removeComments(Run&) {}

}  // namespace gifscrib
