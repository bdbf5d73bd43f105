#include "driver/switches.h"

#include "driver/ends.h"

namespace gifscrib {

void parseSwitches(Run&) {}
void reportNumberTooHigh(Run& run, int) { finish(run); }

}  // namespace gifscrib
