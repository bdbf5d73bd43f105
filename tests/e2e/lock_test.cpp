// Two runs of the built program meeting on one GIF file, each in a terminal of its own:
// the first holds the file while it waits for a key (at a removal's confirmation, a
// changing run; in the viewer, a reading run), and the second either waits, showing the
// waiting line, until the first has ended, or goes on at once when both only read.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/detached_run.h"
#include "support/gif_builder.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::expectGivenBack;
using test::GifBuilder;
using test::PtySession;
using test::TempDir;

constexpr const char* kWaitingLine =
    "Waiting for PIC.GIF, in use by another run (Spacebar aborts) ...";

// A last comment of 60 lines: shown in the viewer, and removed by truncation.
std::string longComment() {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += "comment line " + std::to_string(i) + "\r\n";
  return text;
}

GifBuilder picturePrefix() {
  GifBuilder g;
  g.header().image().comment("first");
  return g;
}

Bytes picture() { return GifBuilder(picturePrefix()).comment(longComment()).trailer().bytes(); }

Bytes withTrailer(GifBuilder g) { return g.trailer().bytes(); }

struct Pairing {
  const char* name;
  std::vector<std::string> first;  // holds the file while it waits for a key
  const char* firstReady;          // shows once it waits for that key
  const char* firstKey;            // ends it
  std::vector<std::string> second;
  bool secondWaits;
  const char* secondDone;  // its last line
  Bytes after;             // the file once both have ended
};

std::vector<Pairing> pairings() {
  const char* prompt = "Press  y  to continue or any other key to abort.";
  return {
      {"a changing run waits for a changing run",
       {"pic", "/r"},
       prompt,
       "y",
       {"pic", "\"new\""},
       true,
       "Completed.",
       withTrailer(picturePrefix().comment("new"))},
      {"a reading run waits for a changing run, and sees its change",
       {"pic", "/r"},
       prompt,
       "y",
       {"pic"},
       true,
       "PIC.GIF contains one comment only.",
       withTrailer(picturePrefix())},
      {"a changing run waits for a reading run",
       {"pic", "/v"},
       " Ln 1-24",
       "\x1b",
       {"pic", "/rx"},
       true,
       "PIC.GIF truncated from start of Last Comment.",
       withTrailer(picturePrefix())},
      {"a reading run goes on beside a reading run",
       {"pic", "/v"},
       " Ln 1-24",
       "\x1b",
       {"pic", "/x1"},
       false,
       "Completed.",
       picture()},
  };
}

class TwoRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  }
};

TEST_F(TwoRuns, EveryPairingOfReadingAndChangingRuns) {
  for (const Pairing& p : pairings()) {
    SCOPED_TRACE(p.name);
    TempDir dir;
    dir.write("pic.gif", picture());
    PtySession first;
    ASSERT_TRUE(first.start(p.first, dir.path()));
    ASSERT_TRUE(first.waitForText(p.firstReady));
    PtySession second;
    ASSERT_TRUE(second.start(p.second, dir.path()));
    if (p.secondWaits) {
      ASSERT_TRUE(second.waitForText(kWaitingLine));
      EXPECT_FALSE(second.screen().contains(p.secondDone));
      first.send(p.firstKey);
      ASSERT_EQ(0, first.waitExit());
      ASSERT_EQ(0, second.waitExit());
    } else {
      // The second run ends while the first still holds the file.
      ASSERT_EQ(0, second.waitExit());
      first.send(p.firstKey);
      ASSERT_EQ(0, first.waitExit());
    }
    EXPECT_EQ(p.secondWaits, second.screen().contains(kWaitingLine));
    EXPECT_TRUE(second.screen().contains(p.secondDone));
    expectGivenBack(second);
    EXPECT_EQ(p.after, dir.read("pic.gif"));
  }
}

TEST_F(TwoRuns, AKeyEndsTheWaitAndReachesTheShell) {
  TempDir dir;
  dir.write("pic.gif", picture());
  PtySession first;
  ASSERT_TRUE(first.start({"pic", "/r"}, dir.path()));
  ASSERT_TRUE(first.waitForText("Press  y  to continue"));
  PtySession second;
  ASSERT_TRUE(second.start({"pic", "\"new\""}, dir.path()));
  ASSERT_TRUE(second.waitForText(kWaitingLine));
  second.send(" ");
  ASSERT_EQ(0, second.waitExit());
  EXPECT_TRUE(second.screen().contains("Abort chosen."));
  expectGivenBack(second);
  EXPECT_EQ(" ", second.pendingInput());
  first.send("n");
  ASSERT_EQ(0, first.waitExit());
  EXPECT_EQ(picture(), dir.read("pic.gif"));
}

TEST_F(TwoRuns, TheLockGoesWithARunEndedBySignal) {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (const int signal : signals) {
    SCOPED_TRACE(signal);
    TempDir dir;
    dir.write("pic.gif", picture());
    PtySession first;
    ASSERT_TRUE(first.start({"pic", "/r"}, dir.path()));
    ASSERT_TRUE(first.waitForText("Press  y  to continue"));
    PtySession second;
    ASSERT_TRUE(second.start({"pic", "\"new\""}, dir.path()));
    ASSERT_TRUE(second.waitForText(kWaitingLine));
    if (signal == SIGHUP) {
      first.hangUp();
    } else {
      first.signal(signal);
    }
    EXPECT_EQ(128 + signal, first.waitExit());
    ASSERT_EQ(0, second.waitExit());
    EXPECT_TRUE(second.screen().contains("Completed."));
    EXPECT_EQ(withTrailer(GifBuilder(picturePrefix()).comment(longComment()).comment("new")),
              dir.read("pic.gif"));
  }
}

// Without a terminal the keys come from standard input: one waiting there ends the wait.
TEST(WithoutATerminal, AKeyOnStandardInputEndsTheWait) {
  TempDir dir;
  dir.write("pic.gif", picture());
  std::optional<File> holder = File::openReadWrite("PIC.GIF");
  ASSERT_TRUE(holder && holder->tryLock(FileLock::shared));
  const test::DetachedRun r = test::runDetached({"pic", "/rx"}, "x");
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(std::string("\n") + kWaitingLine + "\nAbort chosen.\n", r.out);
  EXPECT_EQ(picture(), dir.read("pic.gif"));
}

}  // namespace
}  // namespace gifscrib
