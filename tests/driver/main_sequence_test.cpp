#include "driver/main_sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

TEST(DosArguments, SplitsTheRejoinedTailAtBlanksAndControlBytes) {
  EXPECT_EQ((std::vector<std::string>{"pic", "\"a", "b\""}), dosArguments({"pic", "\"a   b\""}));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), dosArguments({"a\tb", "", " c "}));
  EXPECT_TRUE(dosArguments({}).empty());
}

// A console that throws once the screen shows a line beginning with `after`: an exception
// from the middle of a step.
class ThrowingConsole : public MemoryConsole {
 public:
  ThrowingConsole(std::string after, std::function<void()> raise)
      : after_(std::move(after)), raise_(std::move(raise)) {}

 protected:
  void changed() override {
    if (raised_) return;
    for (int r = 1; r <= rows(); ++r) {
      if (rowText(r).rfind(after_, 0) == 0 && cursorRow() > r) {
        raised_ = true;
        raise_();
      }
    }
  }

 private:
  std::string after_;
  std::function<void()> raise_;
  bool raised_ = false;
};

struct UnforeseenCase {
  const char* name;
  std::function<void()> raise;
  int exitCode;
  std::string report;
};

// Whatever exception stops a run, the change in progress is undone (here the embedding,
// whose cleanup has already cut the filler behind the trailer and whose comment is partly
// written) and the run ends with a run-time error report.
TEST(UnforeseenEnds, AnyExceptionUndoesTheChangeAndEndsWithARunTimeErrorReport) {
  const UnforeseenCase cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, 203,
       "Runtime error 203: allocate memory (heap overflow)"},
      {"a request too large for memory", [] { throw std::length_error("vector"); }, 203,
       "Runtime error 203: allocate memory (heap overflow)"},
      {"another standard exception", [] { throw std::runtime_error("something odd"); }, 217,
       "Runtime error 217: unforeseen error (something odd)"},
      {"an exception of no standard kind", [] { throw 42; }, 217,
       "Runtime error 217: unforeseen error (unknown)"},
  };
  const Bytes before =
      GifBuilder().header().image().comment("old").trailer().filler(5000, 0x00).bytes();
  for (const UnforeseenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", before);
    const test::ProgramRun r = test::runProgramOn(
        std::make_unique<ThrowingConsole>("Embedding ", c.raise), {"pic", "\"new\""});
    EXPECT_EQ(c.exitCode, r.exitCode);
    ASSERT_FALSE(r.lines().empty());
    EXPECT_EQ(c.report, r.lines().back()) << r.text();
    EXPECT_EQ(before, dir.read("PIC.GIF"));
  }
}

}  // namespace
}  // namespace gifscrib
