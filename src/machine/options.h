// The machine interface's options: one table row per option (its names, the kind of value
// it takes, its help), the settings a run's options fill, and the GNU-style parse of a
// machine run's arguments. The table also decides which runs are machine runs.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/write_request.h"

namespace gifscrib {

enum class MachineOptionId {
  list,
  add,
  addFile,
  remove,
  strip,
  extract,
  copyFrom,
  restore,
  output,
  separator,
  dryRun,
  backup,
  format,
  noText,
  recursive,
  allFiles,
  filesFrom,
  nulSeparated,
  stdinName,
  jobs,
  wait,
  quiet,
  help,
};

// What follows an option: nothing (a flag), a word, a whole number, a number of seconds,
// or a word only after "=" (--strip=xmp; alone it takes its default).
enum class ValueKind { none, text, count, seconds, optionalText };

// An operation names what a run does; a run gives exactly one.
enum class OptionRole { operation, setting };

struct MachineOption {
  MachineOptionId id;
  std::string_view longName;   // "--list"
  std::string_view shortName;  // "-r", empty when there is none
  ValueKind value;
  std::string_view valueName;  // "N", "FILE" (empty for a flag)
  OptionRole role;
  std::string_view help;
};

inline constexpr std::array kMachineOptions = {
    MachineOption{MachineOptionId::list, "--list", "", ValueKind::none, "", OptionRole::operation,
                  "List every comment of every input as one record per file"},
    MachineOption{MachineOptionId::add, "--add", "", ValueKind::text, "TEXT", OptionRole::operation,
                  "Add one comment holding exactly TEXT, before the trailer"},
    MachineOption{MachineOptionId::addFile, "--add-file", "", ValueKind::text, "FILE",
                  OptionRole::operation,
                  "Add one comment holding exactly the bytes of FILE (- standard input)"},
    MachineOption{MachineOptionId::remove, "--remove", "", ValueKind::text, "WHICH",
                  OptionRole::operation,
                  "Remove comments, whole: numbers and ranges (2, 3-5,9), last or all"},
    MachineOption{MachineOptionId::strip, "--strip", "", ValueKind::optionalText, "KINDS",
                  OptionRole::operation,
                  "Remove every block of the kinds, after = (comments, the default; xmp, icc, "
                  "application, plain-text, trailing)"},
    MachineOption{MachineOptionId::extract, "--extract", "", ValueKind::text, "WHICH",
                  OptionRole::operation,
                  "Write the data of the comments WHICH names to --output, nothing added"},
    MachineOption{MachineOptionId::copyFrom, "--copy-from", "", ValueKind::text, "SRC",
                  OptionRole::operation,
                  "Add every comment of the GIF file SRC that a file does not hold yet"},
    MachineOption{MachineOptionId::restore, "--restore", "", ValueKind::text, "RECORDS",
                  OptionRole::operation,
                  "Put back the comments a file lost, from the JSON Lines of an earlier --list"},
    MachineOption{MachineOptionId::output, "--output", "-o", ValueKind::text, "FILE",
                  OptionRole::setting, "Where --extract writes: a file, or - for standard output"},
    MachineOption{MachineOptionId::separator, "--separator", "", ValueKind::text, "BYTES",
                  OptionRole::setting,
                  "Bytes between two extracted comments (escapes \\n \\r \\t \\0 \\\\ \\xHH)"},
    MachineOption{MachineOptionId::dryRun, "--dry-run", "-n", ValueKind::none, "",
                  OptionRole::setting, "Say in the records what would change; change nothing"},
    MachineOption{MachineOptionId::backup, "--backup", "", ValueKind::none, "", OptionRole::setting,
                  "Copy each file to NAME.BK1 .. NAME.BK9 before changing it"},
    MachineOption{MachineOptionId::format, "--format", "", ValueKind::text, "FORMAT",
                  OptionRole::setting,
                  "Records as jsonl (JSON Lines, the default) or csv (one row per comment)"},
    MachineOption{MachineOptionId::noText, "--no-text", "", ValueKind::none, "",
                  OptionRole::setting, "Leave the comments' data out: positions only"},
    MachineOption{MachineOptionId::recursive, "--recursive", "-r", ValueKind::none, "",
                  OptionRole::setting,
                  "Descend into the subdirectories of a directory (never through a link)"},
    MachineOption{MachineOptionId::allFiles, "--all-files", "", ValueKind::none, "",
                  OptionRole::setting,
                  "In directories, every regular file rather than the names ending in .gif"},
    MachineOption{MachineOptionId::filesFrom, "--files-from", "", ValueKind::text, "FILE",
                  OptionRole::setting,
                  "Read the names of the inputs from FILE (- for standard input), one a line"},
    MachineOption{MachineOptionId::nulSeparated, "--null", "-0", ValueKind::none, "",
                  OptionRole::setting, "The names of --files-from end in NUL bytes, not lines"},
    MachineOption{MachineOptionId::stdinName, "--stdin-name", "", ValueKind::text, "NAME",
                  OptionRole::setting, "The name the record of - (standard input) carries"},
    MachineOption{MachineOptionId::jobs, "--jobs", "-j", ValueKind::count, "N", OptionRole::setting,
                  "Read N files at once (default: the usable cores); records stay in order"},
    MachineOption{MachineOptionId::wait, "--wait", "", ValueKind::seconds, "SECONDS",
                  OptionRole::setting,
                  "Wait at most SECONDS (default 10) for a file another run is changing"},
    MachineOption{MachineOptionId::quiet, "--quiet", "-q", ValueKind::none, "", OptionRole::setting,
                  "No progress line on standard error"},
    MachineOption{MachineOptionId::help, "--help", "-h", ValueKind::none, "", OptionRole::setting,
                  "Show this help and end"},
};

enum class RecordFormat { jsonLines, csv };

struct MachineSettings {
  MachineOptionId operation = MachineOptionId::list;
  RecordFormat format = RecordFormat::jsonLines;
  bool noText = false;
  bool recursive = false;
  bool allFiles = false;
  std::optional<std::string> filesFrom;
  bool nulSeparated = false;
  std::string stdinName = "-";
  int jobs = 0;  // 0: the usable cores
  double waitSeconds = 10;
  bool quiet = false;
  std::vector<std::string> paths;  // in the order given; "-" is standard input
  WriteSettings write;             // the write operations' values
};

// The row of a long option, with or without "=value" behind its name; nullptr when the
// word names none.
const MachineOption* findLongOption(std::string_view word);

// Whether the run is a machine run: its first word is one of the table's long options,
// "--help" and "--version" excepted (alone they keep their own meaning).
bool isMachineRun(const std::vector<std::string>& words);

// The outcome of reading a machine run's words.
struct MachineParse {
  enum class Outcome { run, help, badUsage } outcome = Outcome::run;
  MachineSettings settings;
  std::string text;  // the help text, or the one line that says what is wrong
};

// Reads the words (without the program name) the GNU way: long options with "=" or a
// separate value, short aliases, "--" ends the options, "-" is an input.
MachineParse parseMachineWords(const std::vector<std::string>& words);

}  // namespace gifscrib
