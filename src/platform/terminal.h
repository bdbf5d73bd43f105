// What both hosts have of the terminal: giving it back as it was found when a signal ends
// the program, whether the locale is UTF-8, and a question asked on it when the screen is
// elsewhere. The POSIX terminal device itself: terminal_device_posix.h.
#pragma once
#include <string>
#include <string_view>

namespace gifscrib {

// Gives the open terminal back as it was found: the give-back sequence, then the modes.
// Async-signal-safe, for the handlers of the signals that end the program; does nothing
// while no terminal is open.
void giveTerminalBackFromSignal();

// Whether the locale the environment names for character types is UTF-8: the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty (null when unset) decides; no
// locale at all is not UTF-8.
bool localeNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang);
bool environmentLocaleIsUtf8();  // the same for this process's environment

// For a run whose screen is not the terminal but that must ask: shows the question on the
// controlling terminal (Windows: the console window), reads one key there (its bytes
// whole, an escape sequence or a UTF-8 character included) in non-canonical mode without
// echo, echoes a printable answer and ends the line, and puts the terminal's modes back.
// Empty when there is no terminal or it went away before a key came.
std::string askTerminal(std::string_view question);

}  // namespace gifscrib
