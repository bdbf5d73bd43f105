// The process services: the running program's own path and the environment.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gifscrib {

// The full host path of the running program's file (as the kernel reports it).
std::string programPath();
// An environment variable's value; nullopt when it is not set.
std::optional<std::string> environmentValue(std::string_view name);

}  // namespace gifscrib
