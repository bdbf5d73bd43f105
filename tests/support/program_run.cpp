/*
 * Runs the whole program inside the test process and hands back the console it drew on, so the
 * screen can still be read after the run. runProgram picks a console by key timing and queues the
 * keys before it calls runGifscrib; runProgramOn takes over a console the test has prepared.
 */
#include "support/program_run.h"

#include "driver/main_sequence.h"

namespace gifscrib::test {
namespace {

// A poll for keys is told that none is waiting, even when some are queued.
class KeysAtPrompts : public MemoryConsole {
 public:
  bool keyWaiting() override { return false; }
};

}  // namespace

std::vector<std::string> ProgramRun::lines() const { return consoleLines(*console); }

std::vector<std::string> consoleLines(const MemoryConsole& console) {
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

std::string ProgramRun::text() const {
  std::string joined;
  for (const std::string& line : lines()) joined += line + "\n";
  return joined;
}

ProgramRun runProgram(const std::vector<std::string>& args, const std::vector<int>& keys,
                      KeyTiming timing) {
  ProgramRun result;
  if (timing == KeyTiming::atPrompts) {
    result.console = std::make_unique<KeysAtPrompts>();
  } else {
    result.console = std::make_unique<MemoryConsole>();
  }
  // Values are queued singly, so an extended key arrives as two entries, 0 and then its scan code.
  for (int k : keys) result.console->pushKeys({k});
  result.exitCode = runGifscrib(*result.console, args);
  return result;
}

ProgramRun runProgramOn(std::unique_ptr<MemoryConsole> console,
                        const std::vector<std::string>& args) {
  ProgramRun result;
  result.console = std::move(console);
  result.exitCode = runGifscrib(*result.console, args);
  return result;
}

}  // namespace gifscrib::test
