/*
 * Builds the one-line version answer and writes it, using the same run-time error number in the
 * report of a failed write and as the return value.
 */
#include "driver/version.h"

#include "base/run_end.h"
#include "platform/process.h"

namespace gifscrib {

std::string versionLine() {
  std::string line = "gifscrib 1.33 (build " + std::string(buildVersion());
  if (!buildCommit().empty()) line += ", commit " + std::string(buildCommit());
  return line + ")";
}

bool asksForVersion(const CommandLine& line) {
  // The match is exact: "--VERSION" or a second argument does not count.
  return line.args.size() == 1 && line.args.front() == "--version";
}

int writeVersion() {
  std::string failure;
  if (writeStandardOutput(versionLine() + "\n", failure)) return 0;
  writeStandardError("Runtime error " + std::to_string(kDiskWriteError) +
                     ": write standard output (" + failure + ")\n");
  return kDiskWriteError;
}

}  // namespace gifscrib
