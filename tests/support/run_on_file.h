// A run context set up by hand, for calling one unit of the program directly: the GIF
// file (a DOS name in the working directory) open for reading and writing as the argument
// readers would open it, the settings filled by the test, the screen a memory console.
// A run end is caught and kept.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "platform/file.h"
#include "run/run.h"
#include "screen/console_memory.h"
#include "support/program_run.h"

namespace gifscrib::test {

class RunOnFile {
 public:
  RunOnFile() : run(console, {}) {}  // no file open, no arguments

  // Opens gifName and makes it the run's GIF file; the run's arguments are args, or the
  // GIF name alone when none are given. A file that cannot be opened fails the test.
  explicit RunOnFile(const std::string& gifName, std::vector<std::string> args = {})
      : run(console, args.empty() ? std::vector<std::string>{gifName} : std::move(args)) {
    run.settings.gifName = gifName;
    run.gifFile = File::openReadWrite(gifName);
    EXPECT_TRUE(run.gifFile.has_value()) << gifName;
  }

  // Opens the text file for reading and writing as the run's text file.
  void openText(const std::string& dosName) {
    run.settings.textFileName = dosName;
    run.textFile = File::openReadWrite(dosName);
    EXPECT_TRUE(run.textFile.has_value()) << dosName;
  }

  // Calls step(run); true when it returned, false when it ended the run.
  template <typename Step>
  bool call(Step step) {
    try {
      step(run);
      return true;
    } catch (const RunEnd& end) {
      exitCode = end.exitCode;
      report = end.report;
      return false;
    }
  }

  // Calls step(run); the exit code of the run end, or -1 when it returned.
  template <typename Step>
  int endCode(Step step) {
    return call(step) ? -1 : *exitCode;
  }

  std::vector<std::string> lines() const { return consoleLines(console); }

  MemoryConsole console;
  Run run;
  std::optional<int> exitCode;  // set when the run ended
  std::string report;
};

}  // namespace gifscrib::test
