// DOS names on the host file system. There is one drive, C:. "C:\" is the host root and
// the current directory of C: is the process's working directory; "\" separates
// directories and "/" never does. Each component is looked up ignoring ASCII case: an
// exact match wins, otherwise the first matching entry in byte order; a component that
// does not exist is kept as written. A component ending in dots that matches no entry
// stands for the name without them, as "NOTES." stands for NOTES on DOS.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gifscrib {

// The host path a DOS name stands for; nullopt when it cannot name anything on the host
// (another drive, a component holding "/" or a NUL, an empty name).
std::optional<std::string> hostPathFor(std::string_view dosName);

// Upper-cases the letters a to z only.
std::string upperDos(std::string_view text);

// Looks up one name in a host directory ignoring ASCII case; the entry's own name, or
// nullopt when there is none.
std::optional<std::string> findEntryIgnoringCase(const std::string& hostDir, std::string_view name);

}  // namespace gifscrib
