// The two credit writers: the title credit inside the usage box and the hidden credit.
#pragma once
#include "run.h"

namespace gifscrib {

void writeTitleCredit(Run& run);  // 17 characters at the cursor, no line end
[[noreturn]] void showHiddenCredit(Run& run);

}  // namespace gifscrib
