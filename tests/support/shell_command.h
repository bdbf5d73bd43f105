// Other programs run through the shell, for tests that compare gifscrib with the tools
// that read and write the same files.
#pragma once
#include <string>

namespace gifscrib::test {

bool toolInstalled(const std::string& name);  // found on the PATH
// Standard output of a shell command; empty when it could not be started.
std::string commandOutput(const std::string& command);
// Exit status of a shell command; -1 when it did not exit normally.
int commandStatus(const std::string& command);

}  // namespace gifscrib::test
