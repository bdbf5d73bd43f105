#include "driver/arguments.h"

namespace gifscrib {

void collectQuotedText(Run&) {}
std::string normaliseGifName(std::string_view candidate) { return std::string(candidate); }
void findGifFile(Run&) {}
void findTextFile(Run&) {}

}  // namespace gifscrib
