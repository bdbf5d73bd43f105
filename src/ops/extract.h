// Copying a comment's text into the next free X file beside the GIF file: X1.TXT .. X9.TXT
// for the last comment, X1#n.TXT .. X9#n.TXT for comment n. Existing files are never
// overwritten.
#pragma once
#include <string>
#include <string_view>

#include "run/run.h"

namespace gifscrib {

// Extracts the last comment (extractLast) or comment extractNumber into a new file,
// announcing it and closing with "Completed."; ends the run when all nine names are
// taken. The GIF file is only read. A copy that fails removes the file it had begun and
// ends the run with the run-time error report.
void extractComment(Run& run);

// Candidate i (1..9) of the extraction file for the GIF file gifName, in its directory:
// X<i>.TXT when number is 0 (the last comment), otherwise X<i>#<number>.TXT. The name
// takes the GIF name's form: beside a host path, it is a host path too.
std::string extractionName(std::string_view gifName, int i, int number,
                           NameForm form = NameForm::dos);

}  // namespace gifscrib
