// The rollback journal beside a GIF file, as a run killed part-way through its change
// leaves it: the next run that may change the file plays it back (and says so), a run
// that only reads the file stops with a problem line and changes nothing, a journal cut
// short in its header is only removed, and a record cut short is passed over. Each
// leftover is made here as a killed run leaves one: the journal written and synced, the
// file then changed, and neither rolled back nor removed.
#include "ops/journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

constexpr const char* kJournal = "PIC.GIF.gifscrib-journal";

bool hasLine(const test::ProgramRun& r, const std::string& wanted) {
  for (const std::string& line : r.lines()) {
    if (line == wanted) return true;
  }
  return false;
}

// A comment's data written over and bytes appended, after the journal kept the old data
// and the old size; the file as the kill left it.
Bytes leaveInterruptedChange(const Bytes& before) {
  File gif = *File::openReadWrite("PIC.GIF");
  {
    Journal journal(gif, gif.size());
    journal.recordRange(20, 10);
    journal.sync();
  }
  const Bytes junk(10, 0xEE);
  gif.writeAt(20, junk);
  gif.writeAt(static_cast<std::int64_t>(before.size()), Bytes(5000, 0x77));
  Bytes after = before;
  std::copy(junk.begin(), junk.end(), after.begin() + 20);
  after.insert(after.end(), 5000, 0x77);
  return after;
}

Bytes sample() {
  return GifBuilder().header().image().comment("a comment of some length").trailer().bytes();
}

TEST(LeftoverJournal, IsPlayedBackByTheNextRunThatMayChangeTheFile) {
  TempDir dir;
  const Bytes before = sample();
  dir.write("PIC.GIF", before);
  ASSERT_NE(before, leaveInterruptedChange(before));
  const test::ProgramRun r = test::runProgram({"pic", "/89"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_TRUE(hasLine(r, "NOTE: An interrupted change to PIC.GIF has been undone.")) << r.text();
  EXPECT_EQ(before, dir.read("PIC.GIF"));
  EXPECT_EQ(std::vector<std::string>{"PIC.GIF"}, dir.names());
}

TEST(LeftoverJournal, StopsARunThatOnlyReadsTheFile) {
  TempDir dir;
  const Bytes before = sample();
  dir.write("PIC.GIF", before);
  const Bytes interrupted = leaveInterruptedChange(before);
  const test::ProgramRun r = test::runProgram({"pic"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_TRUE(hasLine(
      r, std::string("PROBLEM: A change was interrupted; its journal is ") + kJournal + "."))
      << r.text();
  EXPECT_TRUE(hasLine(r, "The next run that changes PIC.GIF undoes it.")) << r.text();
  EXPECT_EQ(interrupted, dir.read("PIC.GIF"));
  EXPECT_TRUE(dir.exists(kJournal));
}

// Killed while it wrote the journal's header: the file was not touched yet.
TEST(LeftoverJournal, CutShortInItsHeaderIsOnlyRemoved) {
  TempDir dir;
  const Bytes before = sample();
  dir.write("PIC.GIF", before);
  dir.write(kJournal, std::string("gifscrib jou"));
  const test::ProgramRun r = test::runProgram({"pic", "/89"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_FALSE(hasLine(r, "NOTE: An interrupted change to PIC.GIF has been undone.")) << r.text();
  EXPECT_EQ(before, dir.read("PIC.GIF"));
  EXPECT_EQ(std::vector<std::string>{"PIC.GIF"}, dir.names());
}

// The last record cut short (the kill came while it was written, before its range was
// touched) and a byte kept twice: the whole records go back, the earliest copy last.
TEST(LeftoverJournal, PassesOverARecordCutShortAndPutsBackTheEarliestCopy) {
  TempDir dir;
  const Bytes before = sample();
  dir.write("PIC.GIF", before);
  {
    File gif = *File::openReadWrite("PIC.GIF");
    Journal journal(gif, gif.size());
    journal.recordRange(20, 4);
    journal.sync();
    gif.writeAt(20, Bytes(4, 0x11));
    journal.recordRange(20, 8);  // holds the 0x11 bytes already written
    journal.sync();
    gif.writeAt(20, Bytes(8, 0x22));
  }
  const Bytes whole = dir.read(kJournal);
  Bytes torn = whole;
  // A record's head and part of its data, as a kill leaves them.
  torn.insert(torn.end(), {'B', 30, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3});
  dir.write(kJournal, torn);
  const test::ProgramRun r = test::runProgram({"pic", "/89"});
  EXPECT_TRUE(hasLine(r, "NOTE: An interrupted change to PIC.GIF has been undone.")) << r.text();
  EXPECT_EQ(before, dir.read("PIC.GIF"));
  EXPECT_EQ(std::vector<std::string>{"PIC.GIF"}, dir.names());
}

// A long cut tail of filler goes in as runs: the journal stays small, and puts it back.
TEST(LeftoverJournal, KeepsALongFillerTailAsRuns) {
  TempDir dir;
  Bytes before = sample();
  const std::size_t end = before.size();
  before.insert(before.end(), 3 << 20, 0x00);
  before.insert(before.end(), 1 << 20, 0x1A);
  dir.write("PIC.GIF", before);
  {
    File gif = *File::openReadWrite("PIC.GIF");
    Journal journal(gif, gif.size());
    journal.recordRange(static_cast<std::int64_t>(end),
                        static_cast<std::int64_t>(before.size() - end));
    journal.sync();
    gif.truncate(static_cast<std::int64_t>(end));
  }
  EXPECT_LT(dir.read(kJournal).size(), 200u);
  test::runProgram({"pic", "/89"});
  EXPECT_EQ(before, dir.read("PIC.GIF"));
}

// The directory scan only reads: a file left part-changed gets a note row in place of its
// count, the files beside it are counted, and nothing is changed.
TEST(LeftoverJournal, GivesItsFileANoteRowInTheDirectoryScan) {
  TempDir dir;
  const Bytes before = sample();
  dir.write("PIC.GIF", before);
  dir.write("OTHER.GIF", before);
  const Bytes interrupted = leaveInterruptedChange(before);
  const test::ProgramRun r = test::runProgram({"/a"});
  EXPECT_TRUE(hasLine(r,
                      "NOTE: PIC.GIF is not counted: an interrupted change waits in its "
                      "journal."))
      << r.text();
  EXPECT_NE(std::string::npos, r.text().find("OTHER.GIF")) << r.text();
  EXPECT_EQ(interrupted, dir.read("PIC.GIF"));
  EXPECT_TRUE(dir.exists(kJournal));
}

}  // namespace
}  // namespace gifscrib
