/*
 * Turns command-line arguments into the switch fields of RunSettings and refuses combinations that
 * cannot be served together. parseSwitches clears the fields, passes each argument that is neither
 * a host path nor quoted text through the token table, and then runs the conflict rules over the
 * result. The quoted text and the text file name must already be in the settings, because they
 * decide which arguments are skipped and which rules apply. The table writes to whatever settings
 * it is handed, so the same code can also test a word without touching the run.
 */
#include "driver/switches.h"

#include <cstdint>
#include <string>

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

bool isDigit1to9(char c) { return c >= '1' && c <= '9'; }

// Applies one token of two or three characters ("/B", "/V2"); false when it is not a
// switch of the table.
bool applyToken(RunSettings& s, std::string_view token) {
  // The caller has checked that the token has two or three characters and starts with a slash.
  // Letters match in upper case only, so the argument must have been through upperDos.
  const char letter = token[1];
  if (token.size() == 2) {
    switch (letter) {
      case 'B': s.backup = 1; return true;
      case 'C': s.cleanup = 1; return true;
      case 'E':
        count(s.endSwitches);
        // A bare /E means one line, the same as /E1. The count is kept apart from the value so
        // that /E/E2 shows up as two instances although only the last value stays.
        s.endLines = 1;
        return true;
      case 'M': s.markPositions = 1; return true;
      case 'R':
        count(s.removeSwitches);
        s.removeLast = 1;
        return true;
      case 'S':
        count(s.startSwitches);
        s.startLines = 1;
        return true;
      case 'V':
        count(s.viewSwitches);
        s.viewLast = 1;
        return true;
      case 'X':
        count(s.extractSwitches);
        s.extractLast = 1;
        return true;
      default: return false;
    }
  }
  const char last = token[2];
  // Computed before the character is known to be a digit. Each use below stands behind
  // isDigit1to9, so '3' stores 3 and a letter's meaningless difference is never stored.
  const auto n = static_cast<std::uint8_t>(last - '0');
  switch (letter) {
    case 'E':
      // Not counted in endSwitches, so /E- may stand beside /E3 without breaking the one-instance
      // rule.
      if (last == '-') {
        s.trimEnd = 1;
        return true;
      }
      if (!isDigit1to9(last)) return false;
      count(s.endSwitches);
      s.endLines = n;
      return true;
    case 'S':
      if (!isDigit1to9(last)) return false;
      count(s.startSwitches);
      s.startLines = n;
      return true;
    case 'R':
      if (last == 'X') {
        count(s.removeSwitches);
        s.removeNoPrompt = 1;
        return true;
      }
      if (!isDigit1to9(last)) return false;
      count(s.removeSwitches);
      s.removeNumber = n;
      return true;
    case 'V':
      if (last == 'A') {
        count(s.viewSwitches);
        s.viewAll = 1;
        return true;
      }
      if (!isDigit1to9(last)) return false;
      count(s.viewSwitches);
      s.viewNumber = n;
      return true;
    case 'X':
      if (!isDigit1to9(last)) return false;
      count(s.extractSwitches);
      s.extractNumber = n;
      return true;
    case 'T':
      if (last == '+') {
        s.afterTerminator = 1;
        return true;
      }
      if (last == '-') {
        s.beforeTerminator = 1;
        return true;
      }
      return false;
    case '8':
      if (last == '7') {
        s.stamp87 = 1;
        return true;
      }
      if (last == '9') {
        s.stamp89 = 1;
        return true;
      }
      return false;
    default: return false;
  }
}

// Zero stands for "not given" in each of these fields, which is what the conflict rules and the
// operations test for.
void clearSwitches(RunSettings& s) {
  s.backup = s.cleanup = s.trimEnd = 0;
  s.endSwitches = s.endLines = s.startSwitches = s.startLines = 0;
  s.markPositions = s.afterTerminator = s.beforeTerminator = 0;
  s.stamp87 = s.stamp89 = 0;
  s.viewSwitches = s.viewLast = s.viewNumber = s.viewAll = 0;
  s.extractSwitches = s.extractLast = s.extractNumber = 0;
  s.removeSwitches = s.removeLast = s.removeNoPrompt = s.removeNumber = 0;
}

}  // namespace

void parseSwitches(Run& run) {
  RunSettings& s = run.settings;
  clearSwitches(s);
  for (int i = 1; i <= run.argCount(); ++i) {
    if (run.isHostPath(i)) continue;  // a file or directory name, never switches
    // Slashes inside the quoted text are text, not switches: when it spans arguments 2 to 4, only
    // argument 1 and those from 5 on are parsed.
    if (s.quotedText.empty() || i < s.quoteFirstArg || i > s.quoteLastArg) {
      parseSwitchArgument(run, upperDos(run.arg(i)));
    }
  }
  checkConflicts(run);
}

void parseSwitchArgument(Run& run, std::string_view argument) {
  const std::size_t slash = argument.find('/');
  // A slash is accepted only in first place, so GIFS/B is refused here, while an argument without
  // a slash gives npos and is passed over below.
  if (argument == "/" || (slash != std::string_view::npos && slash != 0)) {
    reportProblem(run, kInvalidSwitch);
  }
  if (slash != 0) return;  // not a switch: a file name or the quoted text
  std::size_t start = 0;
  // Each token runs from one slash up to the next or to the end: /B/V2 gives /B from 0 to 2, then
  // /V2 from 2 to 5.
  while (start < argument.size()) {
    std::size_t next = argument.find('/', start + 1);
    if (next == std::string_view::npos) next = argument.size();
    const std::string_view token = argument.substr(start, next - start);
    // The length test must come before applyToken, which reads the second and third characters
    // unchecked. It also refuses the one-character token that a doubled or trailing slash leaves.
    if (token.size() < 2 || token.size() > 3 || !applyToken(run.settings, token)) {
      reportProblem(run, kInvalidSwitch);
    }
    start = next;
  }
}

bool isSwitchGroup(std::string_view word) {
  const std::string upper = upperDos(word);
  // These two are missing from the switch table, so they have to be accepted before the token loop
  // would turn them down.
  if (upper == "/A" || upper == "/?") return true;
  if (upper.size() < 2 || upper.front() != '/') return false;
  // Receives the switches of the tested word and is then dropped, so asking the question changes
  // no settings of the run.
  RunSettings scratch;
  for (std::size_t start = 0; start < upper.size();) {
    std::size_t next = upper.find('/', start + 1);
    if (next == std::string::npos) next = upper.size();
    const std::string_view token = std::string_view(upper).substr(start, next - start);
    if (token.size() < 2 || token.size() > 3 || !applyToken(scratch, token)) return false;
    start = next;
  }
  return true;
}

// Each reportProblem throws, so the order of the rules decides which message a line with several
// conflicts gets.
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
  // /m is not listed, yet it cannot pass with /87: it needs a view switch, which this rule
  // refuses, so /87/m is stopped by the /m rule further down.
  if (s.stamp87 && (s.trimEnd || s.extractSwitches > 0 || s.endSwitches > 0 ||
                    s.startSwitches > 0 || s.stamp89 || s.afterTerminator || s.beforeTerminator ||
                    hasText || hasFile || s.viewSwitches > 0)) {
    reportProblem(run, "PROBLEM:  /87  may not be specified while viewing, extracting or embedding",
                  "          comments, and may be specified with  /b /c /r /r[n] /rx  only.");
  }
  if ((s.viewLast && s.viewNumber > 0) || (s.viewAll && s.viewLast) ||
      (s.viewNumber > 0 && s.viewAll)) {
    reportProblem(run, "PROBLEM: Only one of  /v  /v[n]  or  /va  may be specified.");
  }
  // Mixed forms such as /v/v2 were stopped by the rule above, so what arrives here is one form
  // repeated, as in /v2/v3.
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
