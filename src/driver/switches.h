// The switch parser and its conflict rules.
#pragma once
#include <string_view>

#include "run/run.h"

namespace gifscrib {

// Sets every switch field of the settings from the arguments outside the quoted text,
// then applies the conflict rules. Returns only when the command line is acceptable;
// otherwise ends the run with its problem.
void parseSwitches(Run& run);

// Applies the switches of one upper-cased argument ("/B/C/V2" is three). An argument
// that does not begin with "/" and holds none is left alone; a malformed one ends the
// run with the invalid-switch problem.
void parseSwitchArgument(Run& run, std::string_view argument);

// Whether a command-line word, in any case, is one the program takes as switches: "/A"
// (the scan), "/?" (the usage screen), or one or more tokens of the switch table run
// together ("/B/C/X3"). Only words that are not can be host paths.
bool isSwitchGroup(std::string_view word);

// Ends the run with the problem of the first conflict rule that the settings break.
void checkConflicts(Run& run);

}  // namespace gifscrib
