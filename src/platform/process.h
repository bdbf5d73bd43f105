// The process services: the running program's own path and its standard streams.
#pragma once
#include <string>
#include <string_view>

namespace gifscrib {

// The full host path of the running program's file (as the kernel reports it).
std::string programPath();

// Writes all of the text to standard output and flushes it; false with the host's
// description of the failure in `failure` when it cannot (a closed stream, a full disk).
bool writeStandardOutput(std::string_view text, std::string& failure);
// Writes the text to standard error as far as it can; failures are not reported.
void writeStandardError(std::string_view text);

}  // namespace gifscrib
