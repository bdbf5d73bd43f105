#include "driver/scan_argument.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/directory.h"
#include "platform/dos_path.h"
#include "platform/file_names.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr std::size_t kDirectoryLimit = 66;

[[noreturn]] void reportScanMisuse(Run& run) {
  reportProblem(run, "PROBLEM:  /a  may only be used by itself or with a directory name.");
}

// The typed directory in the form that is made current: no trailing "\" but on a root
// ("\" or "C:\"), and "C:GIFS" taken from the root as "C:\GIFS".
std::string normaliseScanDirectory(std::string_view typed) {
  std::string dir = upperDos(typed);
  const bool driveRoot = dir.size() == 3 && dir[1] == ':';
  if (dir.size() > 1 && dir.back() == '\\' && !driveRoot) dir.pop_back();
  if (dir.size() > 2 && dir[1] == ':' && dir[2] != '\\') dir.insert(2, 1, '\\');
  return dir;
}

// The directory to scan named by a host path: taken as written, with no limit on its
// length, and shown as written, followed by a separator ("/" on POSIX).
void takeHostScanDirectory(Run& run, const std::string& dir, SavedDirectory& saved) {
  if (!changeHostDirectory(dir)) {
    saved.restore();
    reportProblem(run, "PROBLEM: Directory  " + dir + "  could not be accessed.");
  }
  RunSettings& s = run.settings;
  s.scanAll = 1;
  s.scanDir = hostSeparators().find(dir.back()) != std::string_view::npos
                  ? dir
                  : dir + hostSeparators().front();
  s.scanDirForm = NameForm::host;
  run.scanHostDir = currentHostDirectory();
  saved.restore();
}

// The positions of the quoted text's words, found as the quoted text is: from the first
// word that begins with a double quote to the last that ends with one (0, 0: none).
std::pair<int, int> quotedWords(const Run& run) {
  int first = 0;
  int last = 0;
  for (int i = 1; i <= run.argCount(); ++i) {
    const std::string& a = run.arg(i);
    if (a.empty()) continue;
    if (a.front() == '"' && first == 0) first = i;
    if (a.back() == '"') last = i;
  }
  return first != 0 && last >= first ? std::pair{first, last} : std::pair{0, 0};
}

}  // namespace

void detectScanMode(Run& run) {
  const auto [quoteFirst, quoteLast] = quotedWords(run);
  for (int i = 1; i <= run.argCount(); ++i) {
    if (run.isHostPath(i)) continue;  // a name: its "/" never introduces the scan switch
    if (i >= quoteFirst && i <= quoteLast && quoteFirst != 0) continue;  // text, not a switch
    if (!run.arg(i).starts_with('/')) continue;                          // a name or a text
    const std::string argument = upperDos(run.arg(i));
    if (argument.find("/A") == std::string::npos) continue;
    if (run.argCount() == 1) {
      if (argument != "/A") reportScanMisuse(run);
      run.settings.scanAll = 1;
    } else if (run.argCount() == 2) {
      takeScanDirectory(run, i);
    } else {
      reportScanMisuse(run);
    }
  }
}

void takeScanDirectory(Run& run, int position) {
  if (upperDos(run.arg(position)) != "/A") reportScanMisuse(run);
  SavedDirectory saved;
  const int other = position == 1 ? 2 : 1;
  if (run.isHostPath(other)) {
    takeHostScanDirectory(run, run.arg(other), saved);
    return;
  }
  const std::string& word = run.arg(other);
  const std::string typed = word.substr(0, kDirectoryLimit);
  if (typed.find_first_of("/\"") != std::string::npos) reportScanMisuse(run);
  // A directory written exactly as it is stored is taken as written, however long.
  if (namesEntryExactly(word) && changeHostDirectory(word)) {
    saved.restore();
    takeHostScanDirectory(run, word, saved);
    return;
  }
  const std::string dir = normaliseScanDirectory(typed);
  // Without a drive or "\" the word names a directory of the working one: its files are
  // listed under its name as stored, a path a script can open.
  std::optional<std::string> stored;
  if (typed.find_first_of(":\\") == std::string::npos) {
    stored = typed == "." || typed == ".." ? typed : findEntryIgnoringCase(std::string(), typed);
  }
  if (!changeDosDirectory(dir)) {
    saved.restore();
    reportProblem(run, "PROBLEM: Directory  " + dir + "  could not be accessed.");
  }
  if (stored) {
    saved.restore();
    takeHostScanDirectory(run, *stored, saved);
    return;
  }
  RunSettings& s = run.settings;
  s.scanAll = 1;
  s.scanDir = currentDosDirectory();
  if (s.scanDir.back() != '\\') s.scanDir += '\\';
  run.scanHostDir = currentHostDirectory();
  saved.restore();
}

}  // namespace gifscrib
