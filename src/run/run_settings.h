// Everything the command line asks for, filled once per run: the file and directory
// arguments by the argument readers, the switches by the switch parser. Flags are 0 or 1,
// counters count how often a switch family was given, numbers are 1..9 with 0 for none.
#pragma once
#include <cstdint>
#include <string>

#include "base/name_form.h"

namespace gifscrib {

struct RunSettings {
  // The GIF file and the text file as opened: a DOS name, upper case and at most 79
  // characters, or a host path as written (its form says which).
  std::string gifName;
  NameForm gifNameForm = NameForm::dos;
  std::string textFileName;  // empty = none
  NameForm textFileNameForm = NameForm::dos;
  std::string quotedText;  // without its quotes; empty = none
  int quoteFirstArg = 0;   // argument positions, 0 = none
  int quoteLastArg = 0;
  std::uint8_t scanAll = 0;
  std::string scanDir;  // ends with "\" ("/" for a host path); empty = current directory
  NameForm scanDirForm = NameForm::dos;

  std::uint8_t backup = 0;
  std::uint8_t cleanup = 0;
  std::uint8_t trimEnd = 0;
  std::uint8_t endSwitches = 0;
  std::uint8_t endLines = 0;
  std::uint8_t startSwitches = 0;
  std::uint8_t startLines = 0;
  std::uint8_t markPositions = 0;
  std::uint8_t afterTerminator = 0;
  std::uint8_t beforeTerminator = 0;
  std::uint8_t stamp87 = 0;
  std::uint8_t stamp89 = 0;
  std::uint8_t viewSwitches = 0;
  std::uint8_t viewLast = 0;
  std::uint8_t viewNumber = 0;
  std::uint8_t viewAll = 0;
  std::uint8_t extractSwitches = 0;
  std::uint8_t extractLast = 0;
  std::uint8_t extractNumber = 0;
  std::uint8_t removeSwitches = 0;
  std::uint8_t removeLast = 0;
  std::uint8_t removeNoPrompt = 0;
  std::uint8_t removeNumber = 0;

  bool embedding() const { return !textFileName.empty() || !quotedText.empty(); }
};

}  // namespace gifscrib
