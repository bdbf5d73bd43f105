// Runs the built program the way a script or a cron job does: in a new session without a
// controlling terminal, standard input from /dev/null (or given bytes), standard output
// (the screen's transcript) and standard error captured.
#pragma once
#include <string>
#include <vector>

namespace gifscrib::test {

struct DetachedRun {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;    // standard output: the screen's transcript (or the version line)
  std::string err;    // standard error: only what could not reach the screen
};

// Starts the program with the arguments in the current directory and waits for it. A
// fileSizeLimit above 0 is the limit, in bytes, on the size of the files it writes. The
// program runs in the locale named (LC_ALL), the plain C locale unless told otherwise. An
// addressSpaceLimit above 0 limits its address space, in bytes (as ulimit -v does).
DetachedRun runDetached(const std::vector<std::string>& args, const std::string& input = {},
                        long fileSizeLimit = 0, const std::string& locale = "C",
                        long addressSpaceLimit = 0);

}  // namespace gifscrib::test
