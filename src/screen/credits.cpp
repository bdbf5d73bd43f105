/*
 * The title credit writes nothing; the hidden one ends in RunEnd.
 */
#include "screen/credits.h"

#include "run_end.h"

namespace gifscrib {

void writeTitleCredit(Run&) {}
void showHiddenCredit(Run&) { throw RunEnd{0, {}}; }

}  // namespace gifscrib
