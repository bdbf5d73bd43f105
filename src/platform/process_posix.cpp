/*
 * Answers the process queries from argv and /proc, and sends all output through writeAll, whose
 * result is 0, an errno value or kNothingWritten. The two standard output writers turn that result
 * into a bool or a StreamWrite.
 */
#include "platform/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/write_all.h"

namespace gifscrib {

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string_view hostSystemName() { return "Linux"; }

std::string programPath() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "gifscrib";
  // readlink adds no terminator and returns the byte count, so this drops the unused zeros.
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

bool writeStandardOutput(std::string_view text, std::string& failure) {
  const int err = writeAll(STDOUT_FILENO, text);
  if (err != 0) failure = err == kNothingWritten ? "nothing written" : std::strerror(err);
  return err == 0;
}

void writeStandardError(std::string_view text) { writeAll(STDERR_FILENO, text); }

StreamWrite writeStandardOutputPiece(std::string_view text, std::string& failure) {
  const int err = writeAll(STDOUT_FILENO, text);
  if (err == 0) return StreamWrite::written;
  // EPIPE is seen only when SIGPIPE has not ended the process first; failure is left unchanged.
  if (err == EPIPE) return StreamWrite::closed;
  failure = err == kNothingWritten ? "nothing written" : std::strerror(err);
  return StreamWrite::failed;
}

}  // namespace gifscrib
