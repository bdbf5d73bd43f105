// The process services: the program's arguments, its own path and its standard streams.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace gifscrib {

// The arguments after the program's name, as the program works with them: on POSIX the
// bytes the shell passed; on Windows the command line's words in the console's code page
// (the system's OEM code page without a console), a character it lacks becoming "?".
std::vector<std::string> programArguments(int argc, char** argv);

// The name of the system the program was built for, at most 5 characters, as the usage
// screen's credit shows it: "Linux" or "Win64".
std::string_view hostSystemName();

// The full host path of the running program's file (as the host reports it).
std::string programPath();

// Writes all of the text to standard output and flushes it; false with the host's
// description of the failure in `failure` when it cannot (a closed stream, a full disk).
bool writeStandardOutput(std::string_view text, std::string& failure);
// Writes the text to standard error as far as it can; failures are not reported.
void writeStandardError(std::string_view text);

// How a piece of a stream written to standard output went.
enum class StreamWrite {
  written,
  closed,  // the reader has gone away (a closed pipe): nothing more can reach it
  failed,  // any other failure (a full disk), described in `failure`
};
// Writes all of the UTF-8 text to standard output as one piece of a longer stream, with no
// flush to the device; a console window (Windows) takes it as its characters. A closed
// pipe is reported, not raised as a signal.
StreamWrite writeStandardOutputPiece(std::string_view text, std::string& failure);

}  // namespace gifscrib
