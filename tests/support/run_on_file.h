// A run context set up by hand on a GIF file in the working directory, for calling one
// unit of the program directly: the GIF file open for reading and writing, the settings
// filled by the test, the screen a memory console. A run end is caught and kept.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "run.h"
#include "run_end.h"
#include "screen/console_memory.h"

namespace gifscrib::test {

class RunOnFile {
 public:
  // Opens gifName (a DOS name) and makes it the run's GIF file; the run's arguments are
  // args, or the GIF name alone when none are given.
  explicit RunOnFile(const std::string& gifName, std::vector<std::string> args = {})
      : run(console, args.empty() ? std::vector<std::string>{gifName} : std::move(args)) {
    run.settings.gifName = gifName;
    run.gifFile = File::openReadWrite(gifName);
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

  // Every row, the scrolled-off ones first, trailing blanks and empty rows dropped.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& row : console.scrolledRows()) {
      std::string text;
      for (const Cell& c : row) text += static_cast<char>(c.ch);
      text.erase(text.find_last_not_of(' ') + 1);
      out.push_back(text);
    }
    for (int r = 1; r <= console.rows(); ++r) out.push_back(console.rowText(r));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }

  MemoryConsole console;
  Run run;
  std::optional<int> exitCode;  // set when the run ended
  std::string report;
};

}  // namespace gifscrib::test
