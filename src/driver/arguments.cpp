#include "driver/arguments.h"

#include <array>
#include <cstdint>

#include "gif/format.h"
#include "platform/dos_path.h"
#include "platform/file_names.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

constexpr std::size_t kNameLimit = 79;
constexpr std::size_t kQuotedTextLimit = 129;

std::string cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, limit));
}

// A file or text candidate: neither a switch, nor quoted text, nor inside the quotes. A
// host path is one whatever it begins with.
bool isFileCandidate(const Run& run, int position) {
  const std::string& a = run.arg(position);
  if (!run.isHostPath(position) && (a.front() == '/' || a.front() == '"')) return false;
  const RunSettings& s = run.settings;
  return !(s.quoteFirstArg != 0 && position >= s.quoteFirstArg && position <= s.quoteLastArg);
}

bool hasGifSignature(File& file) {
  std::array<std::uint8_t, kSignatureSize> head{};
  return file.readAt(0, head) == head.size() && isGifSignature(head);
}

// Opens a candidate, tests its signature and closes it again. A candidate that cannot be
// opened for reading is not a GIF file.
bool namesGifFile(const std::string& name, NameForm form) {
  std::optional<File> file = File::openReadOnly(name, form);
  if (!file) return false;
  const bool gif = hasGifSignature(*file);
  file->close();
  return gif;
}

[[noreturn]] void endWithProblem(Run& run, std::string_view line) {
  run.console.lineEnd();
  run.console.writeLine(line);
  endRunAfterProblem(run);
}

// A host path is the text file as written (no "." or ".TXT" is tried after it), unless it
// is the GIF file's own argument.
void findHostTextFile(Run& run, const std::string& name) {
  const RunSettings& s = run.settings;
  if (s.gifNameForm == NameForm::host && name == s.gifName) return;
  if (!tryTextFile(run, name, NameForm::host)) {
    reportProblem(run, "PROBLEM: File  " + name + "  could not be opened.");
  }
}

}  // namespace

void collectQuotedText(Run& run) {
  RunSettings& s = run.settings;
  s.quoteFirstArg = 0;
  s.quoteLastArg = 0;
  for (int i = 1; i <= run.argCount(); ++i) {
    if (run.isHostPath(i)) continue;  // a name, whatever quotes it holds
    const std::string& a = run.arg(i);
    if (a.back() == '"') s.quoteLastArg = i;
    if (a.front() == '"' && s.quoteFirstArg == 0) s.quoteFirstArg = i;
  }
  if ((s.quoteFirstArg == 0) != (s.quoteLastArg == 0) ||
      (s.quoteFirstArg != 0 && s.quoteFirstArg == s.quoteLastArg &&
       run.arg(s.quoteFirstArg) == "\"")) {
    reportProblem(run, "PROBLEM: One set of quotes is missing from [\"text\"]");
  }
  if (s.quoteFirstArg == 0) return;

  // Each word followed by one blank, then the opening quote and the closing quote with
  // its blank taken off again; a text cut at its limit loses its last two characters.
  std::string joined;
  for (int i = s.quoteFirstArg; i <= s.quoteLastArg; ++i) {
    joined = cut(joined + run.arg(i) + ' ', kQuotedTextLimit);
  }
  s.quotedText = joined.size() > 3 ? joined.substr(1, joined.size() - 3) : std::string();
  if (s.quotedText.empty()) {
    endWithProblem(run, "PROBLEM: The null string  \"\"  is not acceptable as [\"text\"]");
  }
}

bool nameHasExtension(std::string_view name) {
  if (name.find('.') == std::string_view::npos) return false;
  if (name.size() < 2) return true;
  // The last component follows the last "\" before the final character.
  const std::size_t slash = name.substr(0, name.size() - 1).rfind('\\');
  if (slash == std::string_view::npos) return true;
  return name.substr(slash + 1).find('.') != std::string_view::npos;
}

std::string normaliseGifName(std::string_view candidate) {
  std::string name = upperDos(candidate);
  if (name.size() >= 2 && name[1] == ':' && (name.size() < 3 || name[2] != '\\')) {
    name.insert(2, 1, '\\');
  }
  if (!nameHasExtension(name)) name += ".GIF";
  return name;
}

void findGifFile(Run& run) {
  RunSettings& s = run.settings;
  for (int i = 1; i <= run.argCount(); ++i) {
    if (!isFileCandidate(run, i)) continue;
    // A host path is used as written: neither cut, nor upper-cased, nor given ".GIF". So
    // is a word written exactly as the GIF file it names is stored.
    NameForm form = run.isHostPath(i) ? NameForm::host : NameForm::dos;
    std::string name = run.arg(i);
    bool gif = false;
    if (form == NameForm::dos && nameHasExtension(name) && namesEntryExactly(name)) {
      gif = namesGifFile(name, NameForm::host);
      if (gif) form = NameForm::host;
    }
    if (form == NameForm::dos) name = normaliseGifName(cut(name, kNameLimit));
    // Missing, not openable, or the text file.
    if (!gif && !namesGifFile(name, form)) continue;
    if (!s.gifName.empty()) endWithProblem(run, "PROBLEM: Only one GIF file can been specified.");
    s.gifName = name;
    s.gifNameForm = form;
  }
  if (s.gifName.empty()) endWithProblem(run, "PROBLEM: No valid GIF file has been specified.");
  run.gifFile = File::openReadOnlyOrEnd(s.gifName, s.gifNameForm);
}

void openGifFileForChange(Run& run) {
  const RunSettings& s = run.settings;
  std::optional<File> writable = File::openReadWrite(s.gifName, s.gifNameForm);
  if (!writable) {
    reportProblem(run, "PROBLEM: The GIF file  " + s.gifName +
                           "  cannot be changed (read-only or no permission).");
  }
  run.gifFile->close();
  run.gifFile = std::move(writable);
}

bool tryTextFile(Run& run, const std::string& name, NameForm form) {
  std::optional<File> file = File::openReadWrite(name, form);
  if (!file) return false;
  if (!run.settings.textFileName.empty()) {
    reportProblem(run, "PROBLEM: Only one text file can be specified.");
  }
  run.settings.textFileName = name;
  run.settings.textFileNameForm = form;
  run.textFile = std::move(file);
  return true;
}

void findTextFile(Run& run) {
  if (run.argCount() == 1) return;
  for (int i = 1; i <= run.argCount(); ++i) {
    if (!isFileCandidate(run, i)) continue;
    if (run.isHostPath(i)) {
      findHostTextFile(run, run.arg(i));
      continue;
    }
    const RunSettings& s = run.settings;
    if (s.gifNameForm == NameForm::host && run.arg(i) == s.gifName) continue;
    // Written exactly as it is stored, the text file is used as written.
    if (namesEntryExactly(run.arg(i)) && tryTextFile(run, run.arg(i), NameForm::host)) continue;
    const std::string name = upperDos(cut(run.arg(i), kNameLimit));
    if (normaliseGifName(name) == s.gifName) continue;
    if (nameHasExtension(name)) {
      if (!tryTextFile(run, name)) {
        reportProblem(run, "PROBLEM: File  " + name + "  could not be opened.");
      }
    } else if (!tryTextFile(run, name + ".") && !tryTextFile(run, name + ".TXT")) {
      reportProblem(run, "PROBLEM: File with name  " + name + "  could not be opened.");
    }
  }
}

}  // namespace gifscrib
