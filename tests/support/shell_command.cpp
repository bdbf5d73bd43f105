/*
 * Hands whole command lines to the shell, through system for a status and popen for output, so
 * pipes and redirections in them work.
 */
#include "support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace gifscrib::test {

bool toolInstalled(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string commandOutput(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  // Output longer than the 65536-byte buffer is gathered over several reads.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

int commandStatus(const std::string& command) {
  const int s = std::system(command.c_str());
  return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
}

}  // namespace gifscrib::test
