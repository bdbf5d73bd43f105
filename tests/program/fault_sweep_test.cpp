// Whole runs of the program with the k-th changing file operation (a write, a cut, a
// flush or a close) failing, and with the k-th allocation inside a change failing, for
// every k, on every operation that writes a file. Each run
// must end with the run-time error report and its exit code, and leave the files exactly
// as they were before the change that failed: a change the screen has not called done is
// not in the files, and a half-written extraction or backup is not left behind.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "platform/fault_injection.h"
#include "support/allocation_faults.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

using Files = std::map<std::string, Bytes>;  // every entry of the directory

// The files after one change, and the line on the screen that says it is done.
struct Step {
  std::string doneLine;
  Files files;
};

struct FaultCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<int> keys;
  Files before;
  std::vector<Step> steps;  // in the order the run makes them
};

Bytes str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Text without 0x00, CR, LF or 0x1A, so no byte of it is changed or trimmed.
std::string pattern(std::size_t n) {
  std::string text(n, ' ');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// The sub-blocks a text file's bytes are stored in: full ones of 255 and the rest.
std::vector<std::string> textBlocks(const std::string& text) {
  std::vector<std::string> blocks;
  std::size_t at = 0;
  for (; text.size() - at >= 255; at += 255) blocks.push_back(text.substr(at, 255));
  blocks.push_back(text.substr(at));
  return blocks;
}

// The bytes of a file up to (without) its last count bytes, version 89a.
Bytes cutBack(const Bytes& file, std::size_t count) {
  Bytes out(file.begin(), file.end() - static_cast<long>(count));
  out.at(4) = '9';
  return out;
}

Bytes withVersion(Bytes file, char version) {
  file.at(4) = static_cast<std::uint8_t>(version);
  return file;
}

Bytes commentThenTrailer(const std::vector<std::string>& blocks) {
  return GifBuilder().commentBlocks(blocks).trailer().bytes();
}

Bytes join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Files readAll(const TempDir& dir) {
  Files files;
  for (const std::string& name : dir.names()) files[name] = dir.read(name);
  return files;
}

// How many of the steps' done lines the screen shows, in order.
std::size_t stepsShownDone(const std::vector<std::string>& lines, const std::vector<Step>& steps) {
  std::size_t done = 0;
  for (const std::string& line : lines) {
    if (done < steps.size() && line == steps[done].doneLine) ++done;
  }
  return done;
}

// The number N of the "Runtime error N: " line, -1 when there is none.
int reportedError(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.rfind("Runtime error ", 0) == 0) return std::atoi(line.c_str() + 14);
  }
  return -1;
}

std::string describe(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files)
    text += name + " (" + std::to_string(bytes.size()) + " bytes) ";
  return text;
}

std::vector<FaultCase> faultCases() {
  const Bytes gif87 = GifBuilder().header("GIF87a").image().comment("old").trailer().bytes();
  const Bytes spareZero87 =
      GifBuilder().header("GIF87a").image().comment("old").raw(Bytes{0x00}).trailer().bytes();
  const std::string big = pattern(3 * (1 << 20) + 7);  // several pieces of the writer
  const std::string short250 = pattern(250);
  const Bytes tailShort = GifBuilder().raw(gif87).filler(3000, 0x1A).filler(5, 0x00).bytes();
  const Bytes tailLong =
      GifBuilder().raw(gif87).filler(70000, 0x00).filler(50000, 0x1A).filler(3, 0x00).bytes();
  std::string crlf9;
  for (int i = 0; i < 9; ++i) crlf9 += "\r\n";

  GifBuilder twoComments;
  twoComments.header().image().comment("first");
  const Bytes beforeSecond = twoComments.bytes();
  twoComments.comment("hello").raw(Bytes{0x00, 0x3B, 0x1A});

  const std::string longText(200000, 'q');
  const Bytes longThenImage =
      GifBuilder().header().image().comment(longText).image().trailer().bytes();
  const Bytes longErased =
      GifBuilder().header().image().comment(std::string(200000, ' ')).image().trailer().bytes();

  const Bytes three = GifBuilder()
                          .header()
                          .image()
                          .comment("one")
                          .comment(longText)
                          .comment("three")
                          .trailer()
                          .bytes();
  const Bytes threeErased = GifBuilder()
                                .header()
                                .image()
                                .comment("one")
                                .comment(std::string(200000, ' '))
                                .comment("three")
                                .trailer()
                                .bytes();

  const Bytes plain = GifBuilder().header().image().trailer().bytes();
  const Bytes plain87 = withVersion(plain, '7');
  const Bytes padded87 = GifBuilder().raw(plain87).raw(Bytes{0x00, 0x1A, 0x1A}).bytes();
  const Bytes huge =
      GifBuilder().header().image().comment("hello").trailer().filler(9 << 20, 0x00).bytes();
  const Bytes hugeCut = GifBuilder().header().image().trailer().bytes();

  return {
      {"embedding a text file of several pieces",
       {"pic", "notes.txt"},
       {},
       {{"PIC.GIF", gif87}, {"NOTES.TXT", str(big)}},
       {{"Completed.",
         {{"PIC.GIF", join(cutBack(gif87, 1), commentThenTrailer(textBlocks(big)))},
          {"NOTES.TXT", str(big)}}}}},
      {"embedding a quoted text",
       {"pic", "\"abc\""},
       {},
       {{"PIC.GIF", gif87}},
       {{"Completed.", {{"PIC.GIF", join(cutBack(gif87, 1), commentThenTrailer({"abc"}))}}}}},
      {"/t+ on a file with bytes behind the trailer",
       {"pic", "\"some text\"", "/t+"},
       {},
       {{"PIC.GIF", tailShort}},
       {{"Completed.",
         {{"PIC.GIF", join(join(cutBack(gif87, 1), {0x00}), commentThenTrailer({"some text"}))}}}}},
      {"/t+ on a file with 120,000 bytes behind the trailer",
       {"pic", "\"x\"", "/t+"},
       {},
       {{"PIC.GIF", tailLong}},
       {{"Completed.",
         {{"PIC.GIF", join(join(cutBack(gif87, 1), {0x00}), commentThenTrailer({"x"}))}}}}},
      {"/t- with a quoted text",
       {"pic", "/t-", "\"abc\""},
       {},
       {{"PIC.GIF", spareZero87}},
       {{"Completed.", {{"PIC.GIF", join(cutBack(spareZero87, 2), commentThenTrailer({"abc"}))}}}}},
      {"/s9 /e9 with a final sub-block of more than 255 bytes",
       {"pic", "notes.txt", "/s9", "/e9"},
       {},
       {{"PIC.GIF", gif87}, {"NOTES.TXT", str(short250)}},
       {{"Completed.",
         {{"PIC.GIF", join(cutBack(gif87, 1),
                           GifBuilder().comment(crlf9 + short250 + crlf9).trailer().bytes())},
          {"NOTES.TXT", str(short250)}}}}},
      {"/rx truncation",
       {"pic", "/rx"},
       {},
       {{"PIC.GIF", twoComments.bytes()}},
       {{"PIC.GIF truncated from start of Last Comment.",
         {{"PIC.GIF", join(beforeSecond, {0x3B})}}}}},
      {"/r erasure of a long comment",
       {"pic", "/r"},
       {'y'},
       {{"PIC.GIF", longThenImage}},
       {{"Last comment erased (unsafe to remove by truncation).", {{"PIC.GIF", longErased}}}}},
      {"/r2 erasure",
       {"pic", "/r2"},
       {'y'},
       {{"PIC.GIF", three}},
       {{"Comment #2 erased (unsafe to remove by truncation).", {{"PIC.GIF", threeErased}}}}},
      {"/c cleanup",
       {"pic", "/c"},
       {},
       {{"PIC.GIF", padded87}},
       {{"Completed.", {{"PIC.GIF", plain87}}}}},
      {"/87 version stamp",
       {"pic", "/87"},
       {},
       {{"PIC.GIF", plain}},
       {{"GIF type of the specified GIF file set to GIF87a.", {{"PIC.GIF", plain87}}}}},
      {"/c /89: the cleanup, then the stamp",
       {"pic", "/c", "/89"},
       {},
       {{"PIC.GIF", padded87}},
       {{"Completed.", {{"PIC.GIF", plain87}}},
        {"GIF type of the specified GIF file set to GIF89a.", {{"PIC.GIF", plain}}}}},
      {"/b backup of a file of two copy pieces",
       {"pic", "/b"},
       {},
       {{"PIC.GIF", huge}, {"PIC.BK1", str("old")}},
       {{"Completed.", {{"PIC.GIF", huge}, {"PIC.BK1", str("old")}, {"PIC.BK2", huge}}}}},
      {"/b, then /rx truncation",
       {"pic", "/b", "/rx"},
       {},
       {{"PIC.GIF", huge}},
       {{"Completed.", {{"PIC.GIF", huge}, {"PIC.BK1", huge}}},
        {"PIC.GIF truncated from start of Last Comment.",
         {{"PIC.GIF", hugeCut}, {"PIC.BK1", huge}}}}},
      {"/x extraction of a long comment",
       {"pic", "/x"},
       {},
       {{"PIC.GIF", longThenImage}},
       {{"Completed.", {{"PIC.GIF", longThenImage}, {"X1.TXT", str(longText)}}}}},
      {"/x2 extraction with an earlier one present",
       {"pic", "/x2"},
       {},
       {{"PIC.GIF", three}, {"X1#2.TXT", str("kept")}},
       {{"Completed.",
         {{"PIC.GIF", three}, {"X1#2.TXT", str("kept")}, {"X2#2.TXT", str(longText)}}}}},
  };
}

// One kind of fault: how to arm it for the k-th chance, how many chances the run gave,
// the report number it ends with (0: any) and the fewest chances each case gives.
struct FaultKind {
  void (*arm)(int k);
  int (*seen)();
  int reportNumber;
  int leastChances;
};

void sweep(const FaultKind& kind) {
  for (const FaultCase& c : faultCases()) {
    SCOPED_TRACE(c.name);
    int k = 1;
    for (;; ++k) {
      SCOPED_TRACE("fault " + std::to_string(k));
      TempDir dir;
      for (const auto& [name, bytes] : c.before) dir.write(name, bytes);
      kind.arm(k);
      const test::ProgramRun r = test::runProgram(c.args, c.keys, test::KeyTiming::atPrompts);
      const int code = r.exitCode;
      const int seen = kind.seen();
      kind.arm(0);
      const std::vector<std::string> lines = r.lines();
      const Files files = readAll(dir);
      if (seen < k) {
        // No fault was due: the run made every change.
        EXPECT_EQ(0, code);
        EXPECT_EQ(c.steps.size(), stepsShownDone(lines, c.steps));
        EXPECT_TRUE(files == c.steps.back().files) << describe(files);
        break;
      }
      const int reported = reportedError(lines);
      EXPECT_NE(-1, reported) << r.console->transcript();
      EXPECT_NE(0, code);
      EXPECT_EQ(reported, code);
      if (kind.reportNumber != 0) {
        EXPECT_EQ(kind.reportNumber, code);
      }
      const std::size_t done = stepsShownDone(lines, c.steps);
      const Files& expected = done == 0 ? c.before : c.steps[done - 1].files;
      EXPECT_TRUE(files == expected) << "done: " << done << "; " << describe(files) << "\n"
                                     << r.console->transcript();
    }
    EXPECT_GT(k, kind.leastChances);
  }
}

TEST(FileFaults, EveryFailedChangeIsReportedAndLeavesTheFilesAsBeforeIt) {
  sweep({armFileFault, fileChangesSeen, 0, 2});
}

// Memory running out at any allocation inside a change: the run ends with run-time error
// 203 and the change is undone, or the file it was creating removed, as after a failed
// write.
TEST(AllocationFaults, EveryFailedAllocationInsideAChangeIsReportedAndUndone) {
  sweep({test::armAllocationFault, test::allocationsInChangesSeen, kHeapOverflow, 1});
}

}  // namespace
}  // namespace gifscrib
