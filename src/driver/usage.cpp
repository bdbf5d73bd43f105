#include "driver/usage.h"

#include "driver/ends.h"

namespace gifscrib {

std::string deriveProgramName(std::string_view path) { return std::string(path); }
void showUsage(Run& run) { endRun(run); }

}  // namespace gifscrib
