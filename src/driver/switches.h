// The switch parser, its conflict rules, and the shared comment-number problem.
#pragma once
#include "run.h"

namespace gifscrib {

void parseSwitches(Run& run);
// The problem for a requested comment number above K, the number of comments found;
// placed over the search's progress line or after an empty line. Ends the run.
[[noreturn]] void reportNumberTooHigh(Run& run, int commentsFound);

}  // namespace gifscrib
