/*
 * Lets a test call one operation on a hand-made run, and turns what comes of it into plain values
 * to compare: screen rows as strings and a thrown RunEnd as its exit code.
 */
#include "support/ops_run.h"

#include <gtest/gtest.h>

#include "driver/main_sequence.h"
#include "run_end.h"

namespace gifscrib::test {

// Members are built in declaration order, so console must stay declared before run, which is
// constructed with it.
OpsRun::OpsRun() : run(console, {}) {}

void OpsRun::openGif(const std::string& dosName) {
  run.settings.gifName = dosName;
  run.gifFile = File::openReadWrite(dosName);
  ASSERT_TRUE(run.gifFile.has_value()) << dosName;
}

void OpsRun::openText(const std::string& dosName) {
  run.settings.textFileName = dosName;
  run.textFile = File::openReadWrite(dosName);
  ASSERT_TRUE(run.textFile.has_value()) << dosName;
}

std::vector<std::string> OpsRun::lines() const { return screenLines(console); }

std::vector<std::string> screenLines(const MemoryConsole& console) {
  std::vector<std::string> out;
  for (const auto& row : console.scrolledRows()) {
    std::string text;
    for (const Cell& c : row) text += static_cast<char>(c.ch);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    out.push_back(text);
  }
  for (int r = 1; r <= console.rows(); ++r) out.push_back(console.rowText(r));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

int runWholeProgram(MemoryConsole& console, const std::vector<std::string>& args) {
  return runGifscrib(console, args);
}

int endCodeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunEnd& end) {
    return end.exitCode;
  }
  return -1;
}

}  // namespace gifscrib::test
