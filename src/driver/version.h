// The --version answer: the version of the program's behaviour (the one its title row
// shows) and this build's own version and commit, on one line of standard output.
#pragma once
#include <string>
#include <string_view>

#include "driver/command_line.h"

namespace gifscrib {

// This build's version (from the build files) and the commit it was built from, with
// "-modified" when the checkout had changes; the commit is empty when not known. Written
// by the build.
std::string_view buildVersion();
std::string_view buildCommit();

// "gifscrib 1.33 (build <version>, commit <commit>)", the commit part left out when not
// known.
std::string versionLine();

// Whether the command line is exactly the one argument "--version".
bool asksForVersion(const CommandLine& line);

// Writes the version line to standard output: 0, or 101 after a report on standard error
// when it cannot be written.
int writeVersion();

}  // namespace gifscrib
