#include "ops/extract.h"

namespace gifscrib {

void extractComment(Run&) {}

}  // namespace gifscrib
