// The process services: the running program's own path.
#pragma once
#include <string>

namespace gifscrib {

// The full host path of the running program's file (as the kernel reports it).
std::string programPath();

}  // namespace gifscrib
