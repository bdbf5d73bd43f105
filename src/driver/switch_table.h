// The DOS switches, one row each: the word as typed, the RunSettings fields it sets and
// the family it is counted in, and the usage screen's row that shows it. The parser, the
// reset before it, isSwitchGroup and the usage screen read this table, and the tests hold
// the manual page, the README, the shell completion and the fuzz dictionary against it.
// The rules that refuse combinations are code beside it (checkConflicts in
// driver/switches.h), written in the fields the rows name.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/option_field.h"
#include "run/run_settings.h"

namespace gifscrib {

using SwitchField = OptionField<RunSettings, std::uint8_t>;

// What follows the word of a switch, and what the switch then sets.
enum class SwitchForm : std::uint8_t {
  word,       // the word alone ("/B"): sets its field to 1
  withDigit,  // the word and one digit 1..9 ("/E3"): sets its field to the digit
  alone,      // a whole argument by itself ("/A"), taken before the switches are parsed
};

struct DosSwitch {
  std::string_view word;  // upper case, the digit of withDigit left out
  SwitchForm form;
  SwitchField sets;        // none for a switch taken alone
  SwitchField counts;      // the family's counter, raised at each use; none outside a family
  std::string_view usage;  // the usage row that begins with it; empty: the row above shows it
};

// The fields the rows set and count, by their names in RunSettings.
namespace setting {
inline constexpr SwitchField backup{"backup", &RunSettings::backup};
inline constexpr SwitchField cleanup{"cleanup", &RunSettings::cleanup};
inline constexpr SwitchField trimEnd{"trimEnd", &RunSettings::trimEnd};
inline constexpr SwitchField endSwitches{"endSwitches", &RunSettings::endSwitches};
inline constexpr SwitchField endLines{"endLines", &RunSettings::endLines};
inline constexpr SwitchField startSwitches{"startSwitches", &RunSettings::startSwitches};
inline constexpr SwitchField startLines{"startLines", &RunSettings::startLines};
inline constexpr SwitchField markPositions{"markPositions", &RunSettings::markPositions};
inline constexpr SwitchField afterTerminator{"afterTerminator", &RunSettings::afterTerminator};
inline constexpr SwitchField beforeTerminator{"beforeTerminator", &RunSettings::beforeTerminator};
inline constexpr SwitchField stamp87{"stamp87", &RunSettings::stamp87};
inline constexpr SwitchField stamp89{"stamp89", &RunSettings::stamp89};
inline constexpr SwitchField viewSwitches{"viewSwitches", &RunSettings::viewSwitches};
inline constexpr SwitchField viewLast{"viewLast", &RunSettings::viewLast};
inline constexpr SwitchField viewNumber{"viewNumber", &RunSettings::viewNumber};
inline constexpr SwitchField viewAll{"viewAll", &RunSettings::viewAll};
inline constexpr SwitchField extractSwitches{"extractSwitches", &RunSettings::extractSwitches};
inline constexpr SwitchField extractLast{"extractLast", &RunSettings::extractLast};
inline constexpr SwitchField extractNumber{"extractNumber", &RunSettings::extractNumber};
inline constexpr SwitchField removeSwitches{"removeSwitches", &RunSettings::removeSwitches};
inline constexpr SwitchField removeLast{"removeLast", &RunSettings::removeLast};
inline constexpr SwitchField removeNoPrompt{"removeNoPrompt", &RunSettings::removeNoPrompt};
inline constexpr SwitchField removeNumber{"removeNumber", &RunSettings::removeNumber};
}  // namespace setting

// Each row's usage text stands on the line below it. A family's counter stops at 255, so
// no number of repeats brings it back to "not given".
// clang-format off
inline constexpr DosSwitch kDosSwitches[] = {
    {"/A",  SwitchForm::alone,     {},                        {},
     "  /a     scan All GIF files in current or specified directory for comments"},
    {"/B",  SwitchForm::word,      setting::backup,           {},
     "  /b     make a Backup of the specified GIF file (NB! default is NO backup)"},
    {"/C",  SwitchForm::word,      setting::cleanup,          {},
     "  /c     Cleanup GIF by removing 00h & EOF bytes beyond the GIF terminator"},
    {"/E-", SwitchForm::word,      setting::trimEnd,          {},
     "  /e-    prevent CR-LFs/EOF-markers at specified text's End from embedding"},
    {"/E",  SwitchForm::word,      setting::endLines,         setting::endSwitches,
     "  /e[n]  add n (1..9) CR-LFs after the specified text (ie. at End)"},
    {"/E",  SwitchForm::withDigit, setting::endLines,         setting::endSwitches,
     ""},
    {"/M",  SwitchForm::word,      setting::markPositions,    {},
     "  /m     Mark comment position in bytes when viewing"},
    {"/S",  SwitchForm::word,      setting::startLines,       setting::startSwitches,
     "  /s[n]  add n (1..9) CR-LFs before the specified text (ie. at Start)"},
    {"/S",  SwitchForm::withDigit, setting::startLines,       setting::startSwitches,
     ""},
    {"/R",  SwitchForm::word,      setting::removeLast,       setting::removeSwitches,
     "  /r[n]  Remove last comment or nth (n = 1..9) comment - option to abort"},
    {"/R",  SwitchForm::withDigit, setting::removeNumber,     setting::removeSwitches,
     ""},
    {"/RX", SwitchForm::word,      setting::removeNoPrompt,   setting::removeSwitches,
     "  /rx    Remove last comment - without (eX) prompting"},
    // 0xF1 is the plus-minus sign of code page 437.
    {"/T+", SwitchForm::word,      setting::afterTerminator,  {},
     "  /t\xF1    embed comment one byte after (+) or before (-) the GIF Terminator"},
    {"/T-", SwitchForm::word,      setting::beforeTerminator, {},
     ""},
    {"/V",  SwitchForm::word,      setting::viewLast,         setting::viewSwitches,
     "  /v[n]  View last comment or nth (n = 1..9) comment"},
    {"/V",  SwitchForm::withDigit, setting::viewNumber,       setting::viewSwitches,
     ""},
    {"/VA", SwitchForm::word,      setting::viewAll,          setting::viewSwitches,
     "  /va    View All comments"},
    {"/X",  SwitchForm::word,      setting::extractLast,      setting::extractSwitches,
     "  /x[n]  eXtract last comment or nth (n = 1..9) comment to a text file"},
    {"/X",  SwitchForm::withDigit, setting::extractNumber,    setting::extractSwitches,
     ""},
    {"/87", SwitchForm::word,      setting::stamp87,          {},
     "  /87    set GIF type to GIF87a"},
    {"/89", SwitchForm::word,      setting::stamp89,          {},
     "  /89    set GIF type to GIF89a"},
};
// clang-format on

// The row of an upper-case token of the switch parser ("/B", "/V2"); nullptr when no row
// has it. Switches taken alone are no tokens.
const DosSwitch* findSwitch(std::string_view token);

// Every field that a row sets or counts, once each, in the order RunSettings declares
// them.
std::vector<SwitchField> switchFields();

}  // namespace gifscrib
