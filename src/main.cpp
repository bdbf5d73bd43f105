#include <string>
#include <vector>

#include "driver/main_sequence.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "screen/console_factory.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = gifscrib::programArguments(argc, argv);
  gifscrib::ignoreFileSizeSignal();
  gifscrib::ProgramConsole program = gifscrib::openProgramConsole();
  const int exitCode = gifscrib::runGifscrib(*program.console, args);
  if (program.atExit != nullptr) program.atExit(*program.console);
  return exitCode;
}
