/*
 * As root, the answer comes back as a forked child's exit status, so other changes check makes in
 * memory are lost.
 */
#include "support/unprivileged.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gifscrib::test {

bool checkWithoutRoot(const std::string& directory, const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  chmod(directory.c_str(), 0777);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const uid_t nobody = 65534;
    // The group goes first: after setuid the process may no longer change it.
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace gifscrib::test
