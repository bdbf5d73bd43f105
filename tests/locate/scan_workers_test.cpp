// The directory scan with its files searched by worker threads: the screen, the exit and
// the run-time error report are those of the scan on one thread, whatever the number of
// workers, and the workers are gone when the scan has ended.
#include "locate/scan_workers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "locate/directory_scan.h"
#include "support/allocation_faults.h"
#include "support/gif_builder.h"
#include "support/run_on_file.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

// A key is waiting from the moment the screen shows the search of the file named by
// keyAt; the file named by shrinkAt is cut short the moment its search is shown.
class ScanConsole : public MemoryConsole {
 public:
  ScanConsole(std::string keyAt, std::string shrinkAt, std::string shrinkPath)
      : keyAt_(std::move(keyAt)),
        shrinkAt_(std::move(shrinkAt)),
        shrinkPath_(std::move(shrinkPath)) {}
  bool keyWaiting() override {
    if (!shrunk_ && shows(shrinkAt_)) {
      std::filesystem::resize_file(shrinkPath_, kShrunkSize);
      shrunk_ = true;
    }
    if (!pressed_) pressed_ = shows(keyAt_);
    return pressed_;
  }
  static constexpr std::uintmax_t kShrunkSize = 500000;

 private:
  bool shows(const std::string& name) const {
    if (name.empty()) return false;
    for (int r = 1; r <= rows(); ++r) {
      if (rowText(r).starts_with("Searching for all comments in " + name)) return true;
    }
    return false;
  }
  std::string keyAt_;
  std::string shrinkAt_;
  std::string shrinkPath_;
  bool pressed_ = false;
  bool shrunk_ = false;
};

// What a user sees of one scan.
struct Seen {
  std::vector<std::string> lines;
  int cursorColumn = 0;
  int cursorRow = 0;
  int exitCode = -1;
  std::string report;
  bool operator==(const Seen&) const = default;
};

// The threads of this process. A thread that has been joined may still be listed for a
// moment while the host reaps it, so the count is taken again until it has come down to
// at most `atMost` (for a few seconds at most).
int threadsOfThisProcess(int atMost = 1 << 20) {
  int count = 0;
  for (int tries = 0; tries < 500; ++tries) {
    count = static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                           std::filesystem::directory_iterator()));
    if (count <= atMost) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return count;
}

// Scans the working directory with this many workers, as "/a" alone does.
Seen scan(int workers, const std::string& keyAt, const std::string& shrinkAt,
          const std::string& shrinkPath) {
  ScanConsole console(keyAt, shrinkAt, shrinkPath);
  Run run(console, {"/a"});
  run.settings.scanAll = 1;
  Seen seen;
  try {
    scanDirectory(run, workers);
  } catch (const RunEnd& end) {
    seen.exitCode = end.exitCode;
    seen.report = end.report;
  }
  seen.lines = test::consoleLines(console);
  seen.cursorColumn = console.cursorColumn();
  seen.cursorRow = console.cursorRow();
  return seen;
}

struct PoolCase {
  const char* name;
  int files;                      // named f0001.gif ..., file k holding k % 13 comments
  std::set<int> notGif = {};      // these hold text
  std::set<int> readOnly = {};    // these cannot be written: read and counted as any other
  std::set<int> unreadable = {};  // these cannot be read: each gets its note
  std::set<int> large = {};       // these run over many chunks (comments across the file)
  int keyAt = 0;                  // a key is waiting once this file's search is shown
  int shrinkAt = 0;           // this file of 64 GiB (sparse) is cut short once its search is shown
  std::string lastLine = {};  // the screen's last line, when it is not a count row
  std::string report = {};    // the start of the run-time error report
};

const PoolCase kPoolCases[] = {
    {.name = "no files",
     .files = 0,
     .lastLine = "NOTE: There are no GIF files in the current directory."},
    {.name = "one file", .files = 1},
    {.name = "seven files, two without a signature", .files = 7, .notGif = {2, 7}},
    {.name = "twelve files, large ones among them",
     .files = 12,
     .notGif = {1, 12},
     .large = {3, 4, 11}},
    {.name = "a thousand files", .files = 1000, .notGif = {1, 500, 998}, .large = {10, 999}},
    {.name = "a key at the third file", .files = 12, .keyAt = 3, .lastLine = "Abort chosen."},
    {.name = "a key at the third file, a large one",
     .files = 12,
     .large = {3},
     .keyAt = 3,
     .lastLine = "Abort chosen."},
    {.name = "a key at the third file of a thousand",
     .files = 1000,
     .notGif = {2},
     .keyAt = 3,
     .lastLine = "Abort chosen."},
    {.name = "an unreadable file in the middle",
     .files = 7,
     .notGif = {4},
     .readOnly = {6},
     .unreadable = {5}},
    {.name = "unreadable files after large ones",
     .files = 12,
     .readOnly = {3},
     .unreadable = {9, 12},
     .large = {2, 8}},
    {.name = "an unreadable third file of a thousand",
     .files = 1000,
     .readOnly = {1, 999},
     .unreadable = {3}},
    {.name = "a file cut short during its search",
     .files = 7,
     .notGif = {2},
     .shrinkAt = 3,
     .report = "Runtime error 100: read f0003.gif (the file ended before its size)"},
};

std::string fileName(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "f%04d.gif", k);
  return name;
}

std::string dosName(int k) { return k > 0 ? "F" + fileName(k).substr(1, 4) + ".GIF" : ""; }

constexpr std::uintmax_t kHugeSize = std::uintmax_t{64} << 30;

void writeFile(const PoolCase& c, const TempDir& dir, int k) {
  if (k == c.shrinkAt) {
    dir.write(fileName(k), "GIF89a");
    std::filesystem::resize_file(dir.file(fileName(k)), kHugeSize);
  } else if (c.notGif.contains(k)) {
    dir.write(fileName(k), "text");
  } else {
    GifBuilder gif;
    gif.header();
    for (int i = 1; i <= k % 13; ++i) {
      // A large file holds its comments between long runs of filler, so that the search
      // shows many chunks and meets the comments across the file.
      if (c.large.contains(k)) gif.filler(40000 + 977 * i, 0x00);
      gif.comment("comment " + std::to_string(i) + " of " + fileName(k));
    }
    if (c.large.contains(k)) gif.filler(150000, 0x00);
    dir.write(fileName(k), gif.image().trailer().bytes());
  }
  const mode_t mode = c.unreadable.contains(k) ? 0000 : c.readOnly.contains(k) ? 0444 : 0666;
  chmod(dir.file(fileName(k)).c_str(), mode);
}

// The names the rows and notes of a scan show, in order.
std::vector<std::string> namesShown(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    const std::string text = line.starts_with("NOTE: F") ? line.substr(6) : line;
    if (text.starts_with("F") && text.find(".GIF") == 5) names.push_back(text.substr(0, 9));
  }
  return names;
}

// Scans the case's directory on one thread and with 2, 3 and 16 workers; true when
// every scan shows the same and what the case expects. The expectations are also
// checked one by one where the test process sees them.
bool sameAsOneThread(const PoolCase& c, const TempDir& dir) {
  std::vector<Bytes> before;
  for (int k = 1; k <= c.files; ++k)
    before.push_back(k == c.shrinkAt || c.unreadable.contains(k) ? Bytes{} : dir.read(fileName(k)));
  const auto scanWith = [&](int workers) {
    if (c.shrinkAt > 0) std::filesystem::resize_file(dir.file(fileName(c.shrinkAt)), kHugeSize);
    return scan(workers, dosName(c.keyAt), dosName(c.shrinkAt), dir.file(fileName(c.shrinkAt)));
  };
  bool same = true;
  const auto check = [&same](bool holds, const char* what) {
    EXPECT_TRUE(holds) << what;
    same = same && holds;
  };
  const Seen one = scanWith(1);
  for (int workers : {2, 3, 16}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    // Some runtimes (ThreadSanitizer's) start a helper thread with the first thread.
    std::thread([] {}).join();
    const int threads = threadsOfThisProcess();
    const Seen pooled = scanWith(workers);
    EXPECT_EQ(one.lines, pooled.lines);
    check(one == pooled, "the same screen, exit and report");
    check(threadsOfThisProcess(threads) <= threads, "no worker left running");
  }
  for (int k = 1; k <= c.files; ++k) {
    if (k == c.shrinkAt || c.unreadable.contains(k)) continue;
    check(dir.read(fileName(k)) == before[k - 1], "the file only read");
  }
  for (int k : c.unreadable) {
    const std::string note = "NOTE: " + dosName(k) + " cannot be read (no permission).";
    check(std::find(one.lines.begin(), one.lines.end(), note) != one.lines.end(),
          "a note for each file that cannot be read");
  }

  // Every file up to the key or the failure, in order.
  std::vector<std::string> expected;
  const int last =
      std::min({c.keyAt > 0 ? c.keyAt - 1 : c.files, c.shrinkAt > 0 ? c.shrinkAt - 1 : c.files});
  for (int k = 1; k <= last; ++k) expected.push_back(dosName(k));
  EXPECT_EQ(expected, namesShown(one.lines));
  check(expected == namesShown(one.lines), "every file up to the end, in order");
  const int exitCode = c.report.empty() ? 0 : std::stoi(c.report.substr(14));
  EXPECT_EQ(exitCode, one.exitCode);
  check(exitCode == one.exitCode, "the exit code");
  EXPECT_TRUE(one.report.starts_with(c.report)) << one.report;
  check(one.report.starts_with(c.report), "the report");
  if (!c.lastLine.empty()) {
    const std::string lastLine = one.lines.empty() ? "" : one.lines.back();
    EXPECT_EQ(c.lastLine, lastLine);
    check(lastLine == c.lastLine, "the last line");
  }
  return same;
}

TEST(ScanWorkers, ShowEveryDirectoryAsTheScanOnOneThreadDoes) {
  for (const PoolCase& c : kPoolCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (int k = 1; k <= c.files; ++k) writeFile(c, dir, k);
    if (c.readOnly.empty() && c.unreadable.empty()) {
      sameAsOneThread(c, dir);
    } else {
      // Root reads and writes every file: the scan runs as nobody.
      EXPECT_TRUE(test::checkWithoutRoot(dir.path(), [&] { return sameAsOneThread(c, dir); }));
    }
  }
}

// Out of memory as the pool starts (its window of files, its threads), the pool is still
// made: with the workers that started, which search every file, or with none, when the
// scan searches every file on the screen's thread.
TEST(ScanWorkers, AnAllocationFailingAtTheStartLeavesAPoolThatSearchesOrNone) {
  TempDir dir;
  const PoolCase c{.name = "seven files", .files = 7, .notGif = {2}};
  for (int k = 1; k <= c.files; ++k) writeFile(c, dir, k);
  const ListedDirectory listed("", ".GIF");
  bool failedFirst = false;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of the start failing");
    std::optional<ScanWorkers> workers;
    test::armThreadAllocationFault(k);
    EXPECT_NO_THROW(workers.emplace(listed, 4));
    const bool failed = test::threadAllocationsSeen() >= k;
    test::armThreadAllocationFault(0);
    if (k == 1) failedFirst = workers->running() == 0;
    for (std::size_t i = 0; i < listed.files().size() && workers->running() > 0; ++i) {
      EXPECT_FALSE(workers->wentOnAfter(i, std::numeric_limits<std::int64_t>::max()));
      const int file = static_cast<int>(i) + 1;
      EXPECT_EQ(!c.notGif.contains(file), workers->result(i).gif);
      if (workers->result(i).gif) {
        EXPECT_EQ(file % 13, workers->result(i).table.commentsFound);
      }
      workers->release(i);
    }
    if (!failed) break;  // the start made fewer allocations: each has failed once
  }
  EXPECT_TRUE(failedFirst) << "the first allocation of the start leaves no worker";
}

// The ending signals are blocked in every worker (the screen's thread takes them), and
// the screen's own mask is as before.
TEST(ScanWorkers, TheWorkersBlockTheEndingSignals) {
  TempDir dir;
  // More files than the window holds, so that the workers wait for the screen.
  for (int k = 1; k <= 400; ++k) dir.write(fileName(k), "text");
  const ListedDirectory listed("", ".GIF");
  const auto blockedOf = [](const std::string& task) {
    std::ifstream status("/proc/self/task/" + task + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0ULL;
  };
  const auto tasks = [] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
      names.insert(e.path().filename().string());
    return names;
  };
  const std::string self = std::to_string(gettid());
  const unsigned long long screenBefore = blockedOf(self);
  // A pool started and ended first, so that a thread the runtime starts with the first
  // one (ThreadSanitizer's own) is already there and not counted as a worker.
  { const ScanWorkers warmUp(listed, 1); }
  const std::set<std::string> before = tasks();
  ScanWorkers workers(listed, 2);
  ASSERT_EQ(2, workers.running());
  EXPECT_EQ(screenBefore, blockedOf(self));
  int seen = 0;
  for (const std::string& task : tasks()) {
    if (before.contains(task)) continue;
    ++seen;
    const unsigned long long blocked = blockedOf(task);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
      EXPECT_TRUE(blocked >> (signal - 1) & 1) << "signal " << signal << " in worker " << task;
    }
  }
  EXPECT_EQ(2, seen);
}

TEST(ScanWorkers, AsManyAsTheCoresAllowUpToSixteen) {
  const int workers = scanWorkerCount();
  EXPECT_GE(workers, 1);
  EXPECT_LE(workers, 16);
  EXPECT_LE(workers, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace gifscrib
