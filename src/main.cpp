#include <memory>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/main_sequence.h"
#include "driver/version.h"
#include "machine/machine_run.h"
#include "machine/options.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "screen/console_factory.h"

namespace {

gifscrib::Console* gConsole = nullptr;

// A run that a held signal ends writes its transcript first: a change completed before
// the signal is then reported as done.
void writeTranscriptBeforeSignal() noexcept {
  if (gConsole == nullptr) return;
  try {
    gConsole->atExit();
  } catch (...) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words = gifscrib::programArguments(argc, argv);
  // A machine run has no screen: it is dispatched before anything of the console.
  if (gifscrib::isMachineRun(words)) return gifscrib::runMachine(words);
  const gifscrib::CommandLine line = gifscrib::readCommandWords(words);
  if (gifscrib::asksForVersion(line)) return gifscrib::writeVersion();  // before any screen
  gifscrib::ignoreFileSizeSignal();
  // Before the terminal is opened, so that no signal can end the program while the
  // terminal is in the console's modes without giving it back first.
  gifscrib::handleEndingSignals(&gifscrib::giveTerminalBackFromSignal);
  const std::unique_ptr<gifscrib::Console> console = gifscrib::openProgramConsole();
  // Only a transcript needs it: a terminal shows every line as it is written.
  if (console->isTranscript()) {
    gConsole = console.get();
    gifscrib::setHeldSignalHook(&writeTranscriptBeforeSignal);
  }
  const int exitCode = gifscrib::runGifscrib(*console, line);
  console->atExit();
  // A signal held since a change completed is acted on now, the transcript written.
  gifscrib::releaseSignalsHeldToTheEnd();
  // A run that did its work but could not show it has failed all the same.
  const int outputFailure = console->outputFailureCode();
  return exitCode == 0 && outputFailure != 0 ? outputFailure : exitCode;
}
