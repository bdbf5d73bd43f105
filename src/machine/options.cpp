/*
 * Turns the words of a machine run into settings, into the help text, or into one line saying what
 * is wrong. CLI11 splits the words and leaves each option's raw value in a slot that has the index
 * of its table row. The rows are then walked in table order and each given one is converted and
 * stored; the first bad value ends the walk. Operations are counted and combinations checked after
 * that, so word order does not matter to them. A separate test on the first word alone tells
 * whether a run belongs here.
 */
#include "machine/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/file_names.h"

namespace gifscrib {
namespace {

constexpr std::size_t kRows = kMachineOptions.size();
// Bounds a given --jobs only; the count of usable cores, taken when jobs stays 0, is not held to
// it. At 64 window slots per worker, 256 jobs make 16384 slots in the listing pool.
constexpr int kMostJobs = 256;

// CLI11 takes all names of an option in one comma-separated string: "-r,--recursive", or just
// "--list" for a row without a short name.
std::string cliNames(const MachineOption& row) {
  std::string names(row.longName);
  if (!row.shortName.empty()) names = std::string(row.shortName) + "," + names;
  return names;
}

// The words the options were given as, one slot per table row.
struct GivenValues {
  // Filled for ValueKind::none rows; the other kinds leave their word in values.
  std::array<bool, kRows> flags{};
  std::array<std::string, kRows> values;
  // Stays null for the help row, which is never registered here, so a reader must test for null
  // before count().
  std::array<CLI::Option*, kRows> options{};
};

// CLI11 keeps references to the slots and writes them during app.parse, so given has to stay in
// place until the parse is over.
void addRows(CLI::App& app, GivenValues& given) {
  for (std::size_t i = 0; i < kRows; ++i) {
    const MachineOption& row = kMachineOptions[i];
    if (row.id == MachineOptionId::help) continue;  // CLI11's own help flag takes the names
    CLI::Option* option = nullptr;
    if (row.value == ValueKind::none) {
      option = app.add_flag(cliNames(row), given.flags[i], std::string(row.help));
    } else if (row.value == ValueKind::optionalText) {
      // A value only after "=": alone, the flag gives "true".
      option = app.add_flag(cliNames(row), given.values[i], std::string(row.help));
    } else {
      // With TakeLast a repeated option is no error: "--jobs 2 --jobs 4" leaves "4" in the slot.
      option = app.add_option(cliNames(row), given.values[i], std::string(row.help))
                   ->type_name(std::string(row.valueName))
                   ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    given.options[i] = option;
  }
}

std::optional<int> wholeNumber(const std::string& text) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character that is no digit, so "8x" is refused by the end test;
  // empty and overflowing text set error. A minus sign is read, which leaves the range to the
  // caller.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<double> seconds(const std::string& text) {
  // A decimal number of seconds, a fraction allowed ("0.5").
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // stod reads a prefix: "1.5s" uses 3 of 4 characters and is refused. It also accepts "nan",
  // which would pass both range comparisons, hence isfinite.
  if (used != text.size() || !std::isfinite(value) || value < 0 || value > 1e6) {
    return std::nullopt;
  }
  return value;
}

// Takes one given option into the settings; the line that says what is wrong otherwise.
std::optional<std::string> take(const MachineOption& row, bool flag, const std::string& value,
                                MachineSettings& s) {
  const std::string name(row.longName);
  switch (row.id) {
    case MachineOptionId::list: s.operation = row.id; break;
    case MachineOptionId::format:
      if (value == "jsonl" || value == "json") {
        s.format = RecordFormat::jsonLines;
      } else if (value == "csv") {
        s.format = RecordFormat::csv;
      } else {
        return name + ": \"" + value + "\" is no format (jsonl or csv)";
      }
      break;
    case MachineOptionId::noText: s.noText = flag; break;
    case MachineOptionId::recursive: s.recursive = flag; break;
    case MachineOptionId::allFiles: s.allFiles = flag; break;
    case MachineOptionId::filesFrom: s.filesFrom = value; break;
    case MachineOptionId::nulSeparated: s.nulSeparated = flag; break;
    case MachineOptionId::stdinName: s.stdinName = value; break;
    case MachineOptionId::jobs: {
      const std::optional<int> n = wholeNumber(value);
      if (!n || *n < 1 || *n > kMostJobs) {
        return name + ": \"" + value + "\" is no number of jobs (1 to " +
               std::to_string(kMostJobs) + ")";
      }
      s.jobs = *n;
      break;
    }
    case MachineOptionId::wait: {
      const std::optional<double> w = seconds(value);
      if (!w) return name + ": \"" + value + "\" is no number of seconds";
      s.waitSeconds = *w;
      break;
    }
    case MachineOptionId::quiet: s.quiet = flag; break;
    case MachineOptionId::add:
      s.operation = row.id;
      s.write.text = value;
      break;
    case MachineOptionId::addFile:
    case MachineOptionId::copyFrom:
    case MachineOptionId::restore:
      // The three operations can share source because a run that gives two of them is refused
      // later.
      s.operation = row.id;
      s.write.source = value;
      break;
    case MachineOptionId::remove:
    case MachineOptionId::extract: {
      s.operation = row.id;
      const std::optional<CommentSelection> selection = parseCommentSelection(value);
      if (!selection) {
        return name + ": \"" + value + "\" names no comments (numbers, ranges, last or all)";
      }
      s.write.selection = *selection;
      break;
    }
    case MachineOptionId::strip: {
      s.operation = row.id;
      if (value.empty() || value == "true") break;  // alone: the comments
      const std::optional<unsigned> kinds = parseStripKinds(value);
      if (!kinds) {
        return name + ": \"" + value +
               "\" is no list of kinds (comments, xmp, icc, application, plain-text, trailing)";
      }
      s.write.stripKinds = *kinds;
      break;
    }
    case MachineOptionId::output: s.write.output = value; break;
    case MachineOptionId::separator: {
      const std::optional<std::string> bytes = parseSeparator(value);
      if (!bytes) return name + ": \"" + value + "\" holds an unknown escape";
      s.write.separator = *bytes;
      break;
    }
    case MachineOptionId::dryRun: s.write.dryRun = flag; break;
    case MachineOptionId::backup: s.write.backup = flag; break;
    // Not reached, as the help row has no registered option; the case keeps the switch complete.
    case MachineOptionId::help: break;
  }
  return std::nullopt;
}

// An operation added to the table counts as changing files, and so accepts --dry-run and --backup,
// unless it is excluded here.
bool changes(MachineOptionId operation) {
  return operation != MachineOptionId::list && operation != MachineOptionId::extract;
}

// The settings that belong to some operations only, and what one needs besides its own.
std::optional<std::string> checkWriteSettings(const MachineSettings& s) {
  const WriteSettings& w = s.write;
  const bool extract = s.operation == MachineOptionId::extract;
  if (extract && !w.output) return "--extract: --output FILE (or - for standard output) is needed";
  if (!extract && w.output) return "--output: only --extract writes to it";
  if (!extract && w.separator) return "--separator: only --extract puts it between comments";
  if (!changes(s.operation) && w.dryRun) return "--dry-run: only a write changes files";
  if (!changes(s.operation) && w.backup) return "--backup: only a write changes files";
  if (s.operation == MachineOptionId::strip) {
    // "--strip xmp pic.gif" would take xmp for a file: the kinds go after "=".
    for (const std::string& path : s.paths) {
      // For "--strip xmp pic.gif" the paths are xmp and pic.gif; the first reads as a kind and, if
      // it names no entry on the host, the message suggests --strip=xmp. An entry that really has
      // such a name is still accepted.
      if (parseStripKinds(path) && !namesHostEntry(path)) {
        return "--strip: the kinds go after = (--strip=" + path + ")";
      }
    }
  }
  return std::nullopt;
}

// The first line of a message: CLI11 may add a hint on further lines.
std::string firstLine(std::string text) {
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

const MachineOption* findLongOption(std::string_view word) {
  // Without "=" find gives npos and substr keeps the whole word; "--strip=xmp" is looked up as
  // "--strip". Names must match in full, and short ones are not found.
  const std::string_view name = word.substr(0, word.find('='));
  const auto* const row = std::find_if(kMachineOptions.begin(), kMachineOptions.end(),
                                       [&](const MachineOption& r) { return r.longName == name; });
  // The pointer goes into the constexpr table, so it stays valid for the whole program.
  return row == kMachineOptions.end() ? nullptr : &*row;
}

bool isMachineRun(const std::vector<std::string>& words) {
  // Only the first word decides: "--list pic.gif" is a machine run, "pic.gif --list" is not.
  if (words.empty() || !words[0].starts_with("--")) return false;
  const MachineOption* row = findLongOption(words[0]);
  return row != nullptr && row->id != MachineOptionId::help;
}

MachineParse parseMachineWords(const std::vector<std::string>& words) {
  MachineParse result;
  CLI::App app(
      "Lists the comments of GIF files for scripts: one JSON Lines record per input "
      "file on standard output (or CSV rows), diagnostics on standard error.\n"
      "Exit status: 0 every input listed, 1 some input unreadable or no GIF, "
      "2 bad usage.",
      "gifscrib");
  GivenValues given;
  addRows(app, given);
  app.add_option("inputs", result.settings.paths,
                 "GIF files and directories; - reads one GIF from standard input")
      ->type_name("PATH");
  // CLI11's vector overload expects the words last to first and consumes them from the back, so it
  // gets a reversed copy.
  std::vector<std::string> reversed(words.rbegin(), words.rend());
  // CallForHelp derives from ParseError, so its handler has to stand first, or a request for help
  // would end as bad usage.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    result.outcome = MachineParse::Outcome::help;
    result.text = app.help();
    return result;
  } catch (const CLI::ParseError& e) {
    result.outcome = MachineParse::Outcome::badUsage;
    result.text = firstLine(e.what());
    return result;
  }
  int operations = 0;
  for (std::size_t i = 0; i < kRows; ++i) {
    const MachineOption& row = kMachineOptions[i];
    if (given.options[i] == nullptr || given.options[i]->count() == 0) continue;
    // Counts rows, not occurrences: "--add a --add b" is one operation, with "b" as its text.
    if (row.role == OptionRole::operation) ++operations;
    if (std::optional<std::string> wrong =
            take(row, given.flags[i], given.values[i], result.settings)) {
      // A bad value is reported before a missing operation: "--jobs 0" alone gets the message
      // about jobs.
      result.outcome = MachineParse::Outcome::badUsage;
      result.text = std::move(*wrong);
      return result;
    }
  }
  if (operations != 1) {
    result.outcome = MachineParse::Outcome::badUsage;
    result.text = operations == 0 ? "no operation given (--list)" : "more than one operation given";
    return result;
  }
  if (std::optional<std::string> wrong = checkWriteSettings(result.settings)) {
    // The settings stay filled on bad usage, so a caller must look at outcome before using them.
    result.outcome = MachineParse::Outcome::badUsage;
    result.text = std::move(*wrong);
  }
  return result;
}

}  // namespace gifscrib
