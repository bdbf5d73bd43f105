// The command line up to its conflict checks, on a small set of files: the usage and
// credit words, the scan switch and its directory, the quoted text, the GIF file, the
// text file and the switches. Checked: every end is a normal one (exit code 0, or 1
// after a PROBLEM line; no run-time error), the working directory is put back, and a
// command line that passes holds one GIF file, at most one text, and no switch family
// given twice.
//
// Input: the program's words, separated by NUL bytes (an input without one is a single
// word). Words that name an entry of the fuzzer's directory and hold "/" or a blank are
// host paths; the rest are split the DOS way at blanks and control bytes. Names that
// leave the fuzzer's own directory (a drive, a leading "\" or "/", "..") are not tried,
// so nothing else on the host is opened.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "driver/main_sequence.h"
#include "support/fuzz_support.h"

using namespace gifscrib;
using namespace gifscrib::fuzz;

namespace {

void makeFileSet(const std::string& dir) {
  const Bytes gif = {'G', 'I', 'F', '8',  '9',  'a', 1,   0,   1, 0,
                     0,   0,   0,   0x21, 0xFE, 2,   'h', 'i', 0, 0x3B};
  writeFile("PIC.GIF", gif);
  writeFile("art.gif", gif);
  writeFile("my pic.gif", gif);
  writeFile("OTHER.GIF", Bytes{'h', 'e', 'l', 'l', 'o'});
  writeFile("EMPTY.GIF", Bytes{});
  writeFile("NOTES.TXT", Bytes{'a', ' ', 'n', 'o', 't', 'e', '\r', '\n'});
  writeFile("README", Bytes{'r', 'e', 'a', 'd'});
  ::mkdir((dir + "/SUB").c_str(), 0755);
  ::mkdir((dir + "/DIR.GIF").c_str(), 0755);
  writeFile("SUB/INNER.GIF", gif);
  writeFile("SUB/Text.txt", Bytes{'t'});
}

bool staysInside(const CommandLine& line) {
  for (std::size_t i = 0; i < line.args.size(); ++i) {
    const std::string& a = line.args[i];
    if (a.find(':') != std::string::npos || a.find("..") != std::string::npos) return false;
    if (a.front() == '\\' || (a.front() == '"' && a.size() > 1 && a[1] == '\\')) return false;
    if (line.hostPaths[i] && a.front() == '/') return false;
  }
  return true;
}

std::vector<std::string> wordsOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[i]);
    }
  }
  return words;
}

// A name in host form is one of the arguments, as written: a host path, or a word that
// names an entry of the working directory exactly as it is stored.
bool isHostFormArgument(const Run& run, const std::string& name) {
  for (int i = 1; i <= run.argCount(); ++i) {
    if (run.arg(i) != name) continue;
    struct stat entry {};
    if (run.isHostPath(i) || ::stat(name.c_str(), &entry) == 0) return true;
  }
  return false;
}

void checkAccepted(const Run& run) {
  const RunSettings& s = run.settings;
  if (s.scanAll) {
    FUZZ_CHECK(s.scanDir.empty() ||
               s.scanDir.back() == (s.scanDirForm == NameForm::host ? '/' : '\\'));
    return;
  }
  FUZZ_CHECK(s.gifNameForm == NameForm::dos || isHostFormArgument(run, s.gifName));
  FUZZ_CHECK(s.textFileNameForm == NameForm::dos || isHostFormArgument(run, s.textFileName));
  FUZZ_CHECK(!s.gifName.empty() && run.gifFile && run.gifFile->isOpen());
  FUZZ_CHECK(s.quotedText.empty() || s.textFileName.empty());
  FUZZ_CHECK(s.textFileName.empty() == !run.textFile.has_value());
  FUZZ_CHECK(s.quotedText.size() <= 126);
  FUZZ_CHECK(s.startSwitches <= 1 && s.endSwitches <= 1 && s.viewSwitches <= 1);
  FUZZ_CHECK(s.extractSwitches <= 1 && s.removeSwitches <= 1);
  FUZZ_CHECK(!(s.afterTerminator && s.beforeTerminator));
  FUZZ_CHECK(!(s.stamp87 && s.stamp89));
  for (std::uint8_t n : {s.viewNumber, s.extractNumber, s.removeNumber, s.startLines, s.endLines}) {
    FUZZ_CHECK(n <= 9);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool prepared = false;
  const InFuzzDirectory inDirectory;
  const std::string& dir = inDirectory.path();
  if (!prepared) {
    makeFileSet(dir);
    prepared = true;
  }
  const CommandLine line = readCommandWords(wordsOf(data, size));
  if (!staysInside(line)) return -1;

  FuzzRun r(line.args, line.hostPaths);
  if (r.call(readCommandLine)) checkAccepted(r.run);
  FUZZ_CHECK(r.endedCleanly());
  char cwd[PATH_MAX];
  FUZZ_CHECK(::getcwd(cwd, sizeof cwd) != nullptr && dir == cwd);
  return 0;
}
