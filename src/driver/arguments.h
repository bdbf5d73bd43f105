// The file arguments: the quoted text, the GIF file and the text file.
#pragma once
#include <string>
#include <string_view>

#include "run.h"

namespace gifscrib {

void collectQuotedText(Run& run);
// The form used for gifName: upper case, "C:X" made "C:\X", ".GIF" added when the last
// component has no extension.
std::string normaliseGifName(std::string_view candidate);
void findGifFile(Run& run);
void findTextFile(Run& run);

}  // namespace gifscrib
