// The process services: the program's arguments and its own path.
#pragma once
#include <string>
#include <vector>

namespace gifscrib {

// The arguments after the program's name, as the program works with them: on POSIX the
// bytes the shell passed; on Windows the command line's words in the console's code page
// (the system's OEM code page without a console), a character it lacks becoming "?".
std::vector<std::string> programArguments(int argc, char** argv);

// The full host path of the running program's file (as the host reports it).
std::string programPath();

}  // namespace gifscrib
