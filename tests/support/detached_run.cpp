/*
 * Forks and executes the program with its standard streams on three pipes, then gathers what it
 * writes and how it ended. The parent first writes the input and closes that pipe, then polls both
 * output pipes until each reaches its end, and only then collects the child's exit status.
 */
#include "support/detached_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace gifscrib::test {
namespace {

void closeBoth(int fds[2]) {
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

DetachedRun runDetached(const std::vector<std::string>& args, const std::string& input,
                        long fileSizeLimit, const std::string& locale, long addressSpaceLimit) {
  DetachedRun result;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    setsid();  // no controlling terminal from here on
    setenv("LC_ALL", locale.c_str(), 1);
    if (fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (addressSpaceLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(addressSpaceLimit),
                         static_cast<rlim_t>(addressSpaceLimit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The copies on 0, 1 and 2 are enough. A spare write end of the input pipe left open here
    // would keep the program from ever seeing the end of its own input.
    closeBoth(in);
    closeBoth(out);
    closeBoth(err);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(GIFSCRIB_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(GIFSCRIB_BINARY, argv.data());
    _exit(127);
  }
  // As long as the parent held a write end of an output pipe, its read there could not report the
  // end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The input is small; write it whole and close, so the program sees its end.
  std::size_t done = 0;
  while (done < input.size()) {
    const ssize_t n = write(in[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(in[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, since a closed pipe may report POLLHUP without POLLIN; the read
      // of 0 bytes then retires it.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // After a death by signal exitCode keeps its -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace gifscrib::test
