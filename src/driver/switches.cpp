/*
 * Turns switch words into settings fields, then refuses combinations that do not go together.
 * parseSwitches zeroes the fields named in the switch table, cuts each argument into tokens at its
 * slashes, and lets the table row of each token say which field to set and which counter to raise.
 * The conflict rules run last, on the finished fields, so the order in which switches were typed
 * does not matter to them. The quoted text, its argument positions and the text file name must be
 * in the settings beforehand.
 */
#include "driver/switches.h"

#include <cstdint>
#include <string>

#include "driver/switch_table.h"
#include "platform/dos_path.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr std::string_view kInvalidSwitch = "PROBLEM: Invalid switch specified.";

// Counters stop at their top instead of wrapping, so no number of repeats can bring a
// counted switch back to "not given".
void count(std::uint8_t& counter) {
  if (counter < 255) ++counter;
}

// Sets what the row of one token ("/B", "/V2") sets; false when no row has the token.
bool applyToken(RunSettings& s, std::string_view token) {
  const DosSwitch* row = findSwitch(token);
  if (row == nullptr) return false;
  if (row->counts.given()) count(s.*row->counts.member);
  // "/E3" stores 3 in endLines and "/E" stores 1. A repeat overwrites the value, so "/E2/E5"
  // leaves 5 and only the counter, now 2, tells of the first. The sets field needs no given()
  // test, because the only row without one is taken alone and findSwitch never returns it.
  s.*row->sets.member =
      row->form == SwitchForm::withDigit ? static_cast<std::uint8_t>(token.back() - '0') : 1;
  return true;
}

void clearSwitches(RunSettings& s) {
  for (const SwitchField& field : switchFields()) s.*field.member = 0;
}

}  // namespace

void parseSwitches(Run& run) {
  RunSettings& s = run.settings;
  clearSwitches(s);
  for (int i = 1; i <= run.argCount(); ++i) {
    if (run.isHostPath(i)) continue;  // a file or directory name, never switches
    if (s.quotedText.empty() || i < s.quoteFirstArg || i > s.quoteLastArg) {
      parseSwitchArgument(run, upperDos(run.arg(i)));
    }
  }
  checkConflicts(run);
}

void parseSwitchArgument(Run& run, std::string_view argument) {
  const std::size_t slash = argument.find('/');
  // A lone "/" and a slash after other characters, as in "PIC/B", both end the run here.
  if (argument == "/" || (slash != std::string_view::npos && slash != 0)) {
    reportProblem(run, kInvalidSwitch);
  }
  if (slash != 0) return;  // not a switch: a file name or the quoted text
  std::size_t start = 0;
  while (start < argument.size()) {
    // Searching from one past the current slash makes each token run up to the next: "/B/V2" gives
    // "/B" and "/V2", while "//B" gives "/" first, which no row matches.
    std::size_t next = argument.find('/', start + 1);
    if (next == std::string_view::npos) next = argument.size();
    const std::string_view token = argument.substr(start, next - start);
    if (!applyToken(run.settings, token)) {
      reportProblem(run, kInvalidSwitch);
    }
    start = next;
  }
}

bool isSwitchGroup(std::string_view word) {
  const std::string upper = upperDos(word);
  if (upper == "/?") return true;  // the usage screen
  // "/A" counts only as the whole word; in "/A/B" the token loop below finds no row for it.
  for (const DosSwitch& row : kDosSwitches) {
    if (row.form == SwitchForm::alone && upper == row.word) return true;
  }
  // The size is tested first, so front() is not called on an empty word.
  if (upper.size() < 2 || upper.front() != '/') return false;
  for (std::size_t start = 0; start < upper.size();) {
    std::size_t next = upper.find('/', start + 1);
    if (next == std::string::npos) next = upper.size();
    if (findSwitch(std::string_view(upper).substr(start, next - start)) == nullptr) return false;
    start = next;
  }
  return true;
}

void checkConflicts(Run& run) {
  const RunSettings& s = run.settings;
  const bool hasText = !s.quotedText.empty();
  const bool hasFile = !s.textFileName.empty();
  if (hasText && hasFile) {
    reportProblem(run, "PROBLEM: Either a text file or [\"text\"] may be specified, but not both.");
  }
  if (!hasText && !hasFile &&
      (s.trimEnd || s.endSwitches > 0 || s.startSwitches > 0 || s.afterTerminator ||
       s.beforeTerminator)) {
    // 0xF1 is the plus-minus sign of code page 437.
    reportProblem(
        run, "PROBLEM:  /e-, /e[n], /s[n], /t\xF1  may be specified only when embedding text.");
  }
  if (s.startSwitches > 1) {
    reportProblem(run, "PROBLEM: Only one instance of  /s[n]  may be specified.");
  }
  if (s.endSwitches > 1) {
    reportProblem(run, "PROBLEM: Only one instance of  /e[n]  may be specified.");
  }
  if (s.afterTerminator && s.beforeTerminator) {
    reportProblem(run, "PROBLEM: Either  /t+  or  /t-  may be specified but not both.");
  }
  // "/M" is missing from this list but is still refused beside "/87": here when a view switch is
  // present, otherwise by the /m rule below.
  if (s.stamp87 && (s.trimEnd || s.extractSwitches > 0 || s.endSwitches > 0 ||
                    s.startSwitches > 0 || s.stamp89 || s.afterTerminator || s.beforeTerminator ||
                    hasText || hasFile || s.viewSwitches > 0)) {
    reportProblem(run, "PROBLEM:  /87  may not be specified while viewing, extracting or embedding",
                  "          comments, and may be specified with  /b /c /r /r[n] /rx  only.");
  }
  // Mixed kinds are tested before the counter, which they raise too: "/V/V2" gets this message,
  // while "/V2/V3" sets the same field twice and is caught by the counter. The /x and /r rules
  // below follow the same order.
  if ((s.viewLast && s.viewNumber > 0) || (s.viewAll && s.viewLast) ||
      (s.viewNumber > 0 && s.viewAll)) {
    reportProblem(run, "PROBLEM: Only one of  /v  /v[n]  or  /va  may be specified.");
  }
  if (s.viewSwitches > 1) {
    reportProblem(run, "PROBLEM: Only one instance of  /v[n]  may be specified.");
  }
  if (s.markPositions && !s.viewLast && s.viewNumber == 0 && !s.viewAll) {
    reportProblem(run,
                  "PROBLEM:  /m  may be specified only in association with  /v  /v[n]  or  /va.");
  }
  if (s.extractLast && s.extractNumber > 0) {
    reportProblem(run, "PROBLEM: Either  /x  or  /x[n]  may be specified but not both.");
  }
  if (s.extractSwitches > 1) {
    reportProblem(run, "PROBLEM: Only one instance of  /x[n]  may be specified.");
  }
  if ((s.removeLast && s.removeNumber > 0) || (s.removeNoPrompt && s.removeLast) ||
      (s.removeNumber > 0 && s.removeNoPrompt)) {
    reportProblem(run, "PROBLEM: Only one of  /r  /r[n]  or  /rx  may be specified.");
  }
  if (s.removeSwitches > 1) {
    reportProblem(run, "PROBLEM: Only one instance of  /r[n]  may be specified.");
  }
}

}  // namespace gifscrib
