#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/main_sequence.h"
#include "driver/version.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "screen/console_factory.h"

int main(int argc, char** argv) {
  const gifscrib::CommandLine line =
      gifscrib::readCommandWords(gifscrib::programArguments(argc, argv));
  if (gifscrib::asksForVersion(line)) return gifscrib::writeVersion();  // before any screen
  gifscrib::ignoreFileSizeSignal();
  gifscrib::ProgramConsole program = gifscrib::openProgramConsole();
  const int exitCode = gifscrib::runGifscrib(*program.console, line);
  if (program.atExit != nullptr) program.atExit(*program.console);
  return exitCode;
}
