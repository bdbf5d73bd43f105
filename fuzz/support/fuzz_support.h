// What the fuzz targets share: a private working directory for the files an input is
// written to, a run context on a memory console whose run ends are caught, and a check
// that stops the fuzzer with a message when an invariant of the program breaks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "run/run.h"
#include "screen/console_memory.h"

namespace gifscrib::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A fresh temporary directory, made on first use and removed when the process exits,
// which is the working directory while an instance lives: the fuzzer's own directory is
// current again afterwards, so its relative paths keep working.
class InFuzzDirectory {
 public:
  InFuzzDirectory();
  ~InFuzzDirectory();
  InFuzzDirectory(const InFuzzDirectory&) = delete;
  InFuzzDirectory& operator=(const InFuzzDirectory&) = delete;
  const std::string& path() const;
};

// Writes bytes as a file of the working directory, replacing what it held.
void writeFile(const std::string& name, std::span<const std::uint8_t> bytes);
Bytes readFile(const std::string& name);

// Prints what broke and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void invariantBroken(const char* what, const char* file, int line);
#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::gifscrib::fuzz::invariantBroken(#condition, __FILE__, __LINE__))

// Marks a function of a target's own checks: not instrumented for coverage, so that the
// fuzzer is guided by the program's code alone.
#define FUZZ_CHECKER __attribute__((no_sanitize("coverage")))

// A run on a memory console with no keys queued (a key read gives Esc, no key waits).
struct FuzzRun {
  explicit FuzzRun(std::vector<std::string> arguments = {}, std::vector<bool> hostPaths = {})
      : run(console, std::move(arguments), std::move(hostPaths)) {}

  // Opens the named file of the working directory as the run's GIF file.
  void openGif(const std::string& name);

  // Calls step(run); true when it returned, false when it ended the run. A run-time
  // error report is kept in exitCode and report.
  template <typename Step>
  bool call(Step step) {
    try {
      step(run);
      return true;
    } catch (const RunEnd& end) {
      exitCode = end.exitCode;
      report = end.report;
      return false;
    }
  }

  // The run returned or ended as the program ends it: normally (0) or after a PROBLEM
  // line (1), never with a run-time error report.
  bool endedCleanly() const { return (exitCode == 0 || exitCode == 1) && report.empty(); }

  MemoryConsole console;
  Run run;
  int exitCode = 0;
  std::string report;
};

// A comment extension worked out on the buffer alone, held against what the program reads
// from the file: its data bytes, its terminator and whether it is blank.
struct ReferenceComment {
  bool ok = false;
  std::int64_t endOffset = 0;
  bool blank = false;
  Bytes data;
};

// The comment extension at candidate (its 0x21) when the bytes form a valid one by the
// pair rule (where the file's blocks cannot be followed); ok is false otherwise.
ReferenceComment pairComment(std::span<const std::uint8_t> file, std::size_t candidate);

// The comment extension at start (its 0x21) read by its structure alone, as the block walk
// reads it: the sub-blocks up to the zero size byte, any data byte allowed (the empty
// form 21 FE 00 00 included). ok is false when the file ends before the terminator. Every
// comment a search finds, by either rule, reads so.
ReferenceComment blockComment(std::span<const std::uint8_t> file, std::size_t start);

}  // namespace gifscrib::fuzz
