#include "ops/embed.h"

namespace gifscrib {

void embedComment(Run&) {}

}  // namespace gifscrib
