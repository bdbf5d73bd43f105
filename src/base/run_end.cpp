/*
 * Throws the error as a RunEnd, so the stack unwinds before the report is shown.
 */
#include "base/run_end.h"

#include <string>

namespace gifscrib {

void runtimeError(int code, std::string_view what, std::string_view detail) {
  throw RunEnd{code, "Runtime error " + std::to_string(code) + ": " + std::string(what) + " (" +
                         std::string(detail) + ")"};
}

}  // namespace gifscrib
