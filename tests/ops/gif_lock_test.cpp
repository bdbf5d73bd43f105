// Whole runs of the program meeting a lock on their GIF file that the test itself holds
// (a lock of another open file of the same process conflicts like one of another run):
// which lock each kind of run holds, the waiting line, the wait ended by a key, the wait
// without a terminal that ends when the lock is released, and the changes made while a
// run waited being the ones it builds on.
#include "ops/gif_lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/file.h"
#include "support/gif_builder.h"
#include "support/null_input.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

using Lines = std::vector<std::string>;

const std::string kWaitingLine = "Waiting for PIC.GIF, in use by another run (Spacebar aborts) ...";

// Whether a lock of this kind could be taken on the file now, by an open file of its own.
bool lockFree(const std::string& dosName, FileLock kind) {
  std::optional<File> probe = File::openReadWrite(dosName);
  return probe && probe->tryLock(kind);
}

// A memory console for runs that meet a lock. Keys reach the run only when it waits for
// one (no search sees them), except that once the waiting line shows, a key is waiting
// when pressKeyWhenWaiting is set; otherwise whenWaiting runs then, once. At the first
// change of the screen (the run holds its lock by then) it notes which locks are free.
class LockTestConsole : public MemoryConsole {
 public:
  std::function<void()> whenWaiting;
  bool pressKeyWhenWaiting = false;
  std::optional<bool> sharedFree;
  std::optional<bool> exclusiveFree;

  bool keyWaiting() override {
    if (!sawWaiting_ && showsWaitingLine()) {
      sawWaiting_ = true;
      if (!pressKeyWhenWaiting && whenWaiting) whenWaiting();
    }
    if (sawWaiting_ && pressKeyWhenWaiting) return true;
    // Standard input at its end, as for a run without a terminal started from a script.
    return fdKeyWaiting();
  }

 protected:
  void changed() override {
    if (sharedFree) return;
    sharedFree = lockFree("PIC.GIF", FileLock::shared);
    exclusiveFree = lockFree("PIC.GIF", FileLock::exclusive);
  }

 private:
  bool showsWaitingLine() const {
    for (int r = 1; r <= rows(); ++r) {
      if (rowText(r) == kWaitingLine) return true;
    }
    return false;
  }
  bool fdKeyWaiting() {
    if (nullInput_ < 0) {
      nullInput_ = test::openNullInput();
      readKeysFrom(nullInput_);
    }
    return MemoryConsole::keyWaiting();
  }

  bool sawWaiting_ = false;
  int nullInput_ = -1;

 public:
  ~LockTestConsole() override {
    if (nullInput_ >= 0) test::closeNullInput(nullInput_);
  }
};

std::unique_ptr<LockTestConsole> consoleWithKeys(const std::vector<int>& keys) {
  auto console = std::make_unique<LockTestConsole>();
  for (int k : keys) console->pushKeys({k});
  return console;
}

Bytes twoComments() {
  return GifBuilder().header().image().comment("first").comment("second").trailer().bytes();
}

Bytes threeComments() {
  return GifBuilder()
      .header()
      .image()
      .comment("first")
      .comment("second")
      .comment("third")
      .trailer()
      .bytes();
}

struct KindCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<int> keys;
  bool changes;  // whether the run may change the file, so holds it alone
};

const KindCase kKinds[] = {
    {"count", {"pic"}, {}, false},
    {"view of the last comment", {"pic", "/v"}, {}, false},
    {"view of all comments", {"pic", "/va"}, {}, false},
    {"extraction of the last comment", {"pic", "/x"}, {}, false},
    {"extraction of comment 1", {"pic", "/x1"}, {}, false},
    {"removal of the last comment", {"pic", "/r"}, {'y'}, true},
    {"removal declined", {"pic", "/r"}, {'n'}, true},
    {"removal without a prompt", {"pic", "/rx"}, {}, true},
    {"removal of comment 1", {"pic", "/r1"}, {'y'}, true},
    {"cleanup", {"pic", "/c"}, {}, true},
    {"version stamp", {"pic", "/87"}, {}, true},
    {"backup", {"pic", "/b"}, {}, true},
    {"backup before a view", {"pic", "/b", "/v"}, {}, true},
    {"embedding a quoted text", {"pic", "\"new\""}, {}, true},
    {"embedding a text file", {"pic", "notes.txt"}, {}, true},
};

TEST(GifLock, ARunThatMayChangeTheFileHoldsItAloneAndAReadingRunSharesIt) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", twoComments());
    dir.write("NOTES.TXT", std::string("notes"));
    auto console = consoleWithKeys(c.keys);
    LockTestConsole& seen = *console;
    const test::ProgramRun r = test::runProgramOn(std::move(console), c.args);
    EXPECT_EQ(0, r.exitCode) << r.text();
    ASSERT_TRUE(seen.sharedFree.has_value());
    EXPECT_EQ(!c.changes, *seen.sharedFree);
    EXPECT_FALSE(*seen.exclusiveFree);
    // Gone with the run.
    EXPECT_TRUE(lockFree("PIC.GIF", FileLock::exclusive));
  }
}

// Runs meeting a lock the test holds. A run that has to wait writes the waiting line first;
// the test then changes the file (when it holds it alone) and releases it, and the run
// goes on with the file as changed.
struct MeetingCase {
  const char* name;
  std::vector<std::string> args;
  FileLock held;
  std::vector<int> keys;
  Lines linesAfterWaiting;                           // what the run writes once it has the lock
  std::vector<std::pair<std::string, Bytes>> files;  // what the directory then holds
};

std::vector<MeetingCase> meetingCases() {
  GifBuilder embedded;
  embedded.raw(threeComments());
  Bytes withNew = embedded.bytes();
  withNew.pop_back();
  const Bytes newComment = GifBuilder().comment("new").trailer().bytes();
  withNew.insert(withNew.end(), newComment.begin(), newComment.end());
  const Bytes thirdCut =
      GifBuilder().header().image().comment("first").comment("second").trailer().bytes();
  return {
      {"a count waits for a changing run, and counts what it left",
       {"pic"},
       FileLock::exclusive,
       {},
       {"", "PIC.GIF contains 3 comments."},
       {{"PIC.GIF", threeComments()}}},
      {"an extraction waits for a changing run",
       {"pic", "/x3"},
       FileLock::exclusive,
       {},
       {"", "Searching for all comments in PIC.GIF (Spacebar aborts) ...",
        "Extracting Comment #3 (the Last Comment) to X1.TXT ...", "Completed."},
       {{"PIC.GIF", threeComments()}, {"X1.TXT", Bytes{'t', 'h', 'i', 'r', 'd'}}}},
      {"an embedding waits for a changing run and adds to what it left",
       {"pic", "\"new\""},
       FileLock::exclusive,
       {},
       {"", "Embedding  \" text \"  in PIC.GIF ...", "Completed."},
       {{"PIC.GIF", withNew}}},
      {"a removal waits for a reading run",
       {"pic", "/rx"},
       FileLock::shared,
       {},
       {"", "Searching for last comment in PIC.GIF (Spacebar aborts) ...",
        "PIC.GIF truncated from start of Last Comment."},
       {{"PIC.GIF", thirdCut}}},
  };
}

// The run's lines that follow the waiting line, or all of them when it shows none.
Lines linesAfter(const Lines& lines, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return Lines(lines.begin() + static_cast<long>(i) + 1, lines.end());
  }
  return lines;
}

TEST(GifLock, ARunWaitsWithoutATerminalUntilTheLockIsReleasedAndBuildsOnWhatItFinds) {
  for (const MeetingCase& c : meetingCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", c.held == FileLock::exclusive ? twoComments() : threeComments());
    std::optional<File> holder = File::openReadWrite("PIC.GIF");
    ASSERT_TRUE(holder && holder->tryLock(c.held));
    auto console = consoleWithKeys(c.keys);
    console->whenWaiting = [&] {
      if (c.held == FileLock::exclusive) {
        // What another run changes while this one waits: a third comment.
        const Bytes three = threeComments();
        holder->writeAt(0, three);
      }
      holder.reset();
    };
    const test::ProgramRun r = test::runProgramOn(std::move(console), c.args);
    EXPECT_EQ(0, r.exitCode);
    const Lines lines = r.lines();
    ASSERT_GE(lines.size(), 2u) << r.text();
    EXPECT_EQ((Lines{"", kWaitingLine}), Lines(lines.begin(), lines.begin() + 2)) << r.text();
    EXPECT_EQ(c.linesAfterWaiting, linesAfter(lines, kWaitingLine)) << r.text();
    EXPECT_FALSE(holder.has_value());
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(bytes, dir.read(name)) << name;
    EXPECT_EQ(c.files.size(), dir.names().size());
  }
}

struct NoWaitCase {
  const char* name;
  std::vector<std::string> args;
};

TEST(GifLock, ReadingRunsShareTheFileWithoutWaiting) {
  const NoWaitCase cases[] = {
      {"count", {"pic"}}, {"view", {"pic", "/v2"}}, {"extraction", {"pic", "/x"}}};
  for (const NoWaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", twoComments());
    std::optional<File> holder = File::openReadWrite("PIC.GIF");
    ASSERT_TRUE(holder && holder->tryLock(FileLock::shared));
    const test::ProgramRun r = test::runProgramOn(consoleWithKeys({}), c.args);
    EXPECT_EQ(0, r.exitCode);
    for (const std::string& line : r.lines()) EXPECT_NE(kWaitingLine, line);
    EXPECT_NE(std::string::npos, r.text().find("PIC.GIF")) << r.text();
  }
}

TEST(GifLock, AKeyEndsTheWaitAndNothingChanges) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    FileLock held;
  } cases[] = {
      {"a count meeting a changing run", {"pic"}, FileLock::exclusive},
      {"an extraction meeting a changing run", {"pic", "/x"}, FileLock::exclusive},
      {"an embedding meeting a changing run", {"pic", "\"new\""}, FileLock::exclusive},
      {"a removal meeting a reading run", {"pic", "/rx"}, FileLock::shared},
      {"a backup meeting a reading run", {"pic", "/b", "/c"}, FileLock::shared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", twoComments());
    std::optional<File> holder = File::openReadWrite("PIC.GIF");
    ASSERT_TRUE(holder && holder->tryLock(c.held));
    auto console = consoleWithKeys({});
    console->pressKeyWhenWaiting = true;
    const test::ProgramRun r = test::runProgramOn(std::move(console), c.args);
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ((Lines{"", kWaitingLine, "Abort chosen."}), r.lines());
    EXPECT_EQ(twoComments(), dir.read("PIC.GIF"));
    EXPECT_EQ(Lines{"PIC.GIF"}, dir.names());
  }
}

TEST(GifLock, GoneAfterARunTimeError) {
  TempDir dir;
  dir.write("PIC.GIF", twoComments());
  armFileFault(1);
  const test::ProgramRun r = test::runProgram({"pic", "\"new\""});
  armFileFault(0);
  EXPECT_EQ(101, r.exitCode) << r.text();
  EXPECT_TRUE(lockFree("PIC.GIF", FileLock::exclusive));
}

TEST(GifLock, TheDirectoryScanWaitsForEachFileAChangingRunHolds) {
  TempDir dir;
  dir.write("A.GIF", twoComments());
  dir.write("PIC.GIF", twoComments());
  dir.write("Z.GIF", twoComments());
  for (const bool pressKey : {false, true}) {
    SCOPED_TRACE(pressKey ? "a key ends the wait" : "the lock released");
    std::optional<File> holder = File::openReadWrite("PIC.GIF");
    ASSERT_TRUE(holder && holder->tryLock(FileLock::exclusive));
    auto console = consoleWithKeys({});
    console->pressKeyWhenWaiting = pressKey;
    console->whenWaiting = [&] {
      holder->writeAt(0, threeComments());
      holder.reset();
    };
    const test::ProgramRun r = test::runProgramOn(std::move(console), {"/a"});
    EXPECT_EQ(0, r.exitCode);
    if (pressKey) {
      EXPECT_EQ((Lines{"", "A.GIF        contains 2 comments.", kWaitingLine, "Abort chosen."}),
                r.lines());
    } else {
      EXPECT_EQ((Lines{"", "A.GIF        contains 2 comments.", kWaitingLine, "",
                       "PIC.GIF      contains 3 comments.", "Z.GIF        contains 2 comments."}),
                r.lines());
    }
  }
}

// Readers that overlap one another never keep a changer out for long: once a changer
// waits, readers that come after it wait behind it, so it waits only for the readers that
// were in before it.
TEST(GifLockAttempt, AChangerThatWaitsGoesBeforeLaterReaders) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().image().trailer().bytes());
  const auto open = [] { return *File::openReadWrite("PIC.GIF"); };
  File first = open();
  File changer = open();
  File later = open();
  File last = open();
  GifLockAttempt firstIn(first, FileLock::shared);
  ASSERT_TRUE(firstIn.tryOnce());

  GifLockAttempt change(changer, FileLock::exclusive);
  EXPECT_FALSE(change.tryOnce());  // the reader is in: the changer waits, in the gate
  GifLockAttempt laterIn(later, FileLock::shared);
  // However often a later reader tries while the changer waits, it does not get in, though
  // a reader that is in would admit it.
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(laterIn.tryOnce()) << "attempt " << i;
  EXPECT_FALSE(change.tryOnce());

  first.close();  // the reader that was in before it leaves
  EXPECT_TRUE(change.tryOnce());
  EXPECT_FALSE(laterIn.tryOnce());
  GifLockAttempt lastIn(last, FileLock::shared);
  EXPECT_FALSE(lastIn.tryOnce());

  changer.close();  // the changer done, the readers come in together
  EXPECT_TRUE(laterIn.tryOnce());
  EXPECT_TRUE(lastIn.tryOnce());
}

// Two changers are served one after the other, and a reader waiting in between holds no
// one up.
TEST(GifLockAttempt, ChangersTakeTurns) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().image().trailer().bytes());
  File one = *File::openReadWrite("PIC.GIF");
  File two = *File::openReadWrite("PIC.GIF");
  File reader = *File::openReadWrite("PIC.GIF");
  GifLockAttempt a(one, FileLock::exclusive);
  GifLockAttempt b(two, FileLock::exclusive);
  GifLockAttempt r(reader, FileLock::shared);
  ASSERT_TRUE(a.tryOnce());
  EXPECT_FALSE(b.tryOnce());
  EXPECT_FALSE(r.tryOnce());
  one.close();
  EXPECT_FALSE(r.tryOnce());  // the second changer waits in the gate
  EXPECT_TRUE(b.tryOnce());
  two.close();
  EXPECT_TRUE(r.tryOnce());
}

}  // namespace
}  // namespace gifscrib
