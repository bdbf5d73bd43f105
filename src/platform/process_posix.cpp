#include "platform/process.h"

#include <unistd.h>

namespace gifscrib {

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string programPath() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return "gifscrib";
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

}  // namespace gifscrib
