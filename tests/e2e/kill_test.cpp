// The built program killed outright (SIGKILL) at many instants while it changes a GIF
// file: during the embedding of a large text file and during a truncating removal. No
// handler runs then; the change's journal is what puts the file back. After each kill
// one more run that may change the file (a /89 on a file that is 89a already, which
// changes nothing of its own) finds the file exactly as it was before or as the complete
// change made it, with nothing else beside it. giftext, when installed, reads every one
// of them as a whole GIF. And an extraction stopped by SIGTERM, which the program can
// catch: no part of an extraction file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/gif_builder.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::TempDir;

constexpr int kInstants = 12;

// Starts the program in the working directory without a terminal (a new session, input
// from /dev/null, output discarded).
pid_t startDetached(const std::vector<std::string>& args) {
  const pid_t child = fork();
  if (child != 0) return child;
  setsid();
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  std::vector<char*> argv{const_cast<char*>(GIFSCRIB_BINARY)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(GIFSCRIB_BINARY, argv.data());
  _exit(127);
}

// Runs the program to its end; how long it took.
std::chrono::nanoseconds timedRun(const std::vector<std::string>& args) {
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = startDetached(args);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return std::chrono::steady_clock::now() - begin;
}

// Starts the program and kills it after the delay (or lets it end, if it ends first).
void runAndKill(const std::vector<std::string>& args, std::chrono::nanoseconds delay) {
  const pid_t child = startDetached(args);
  const auto ns = delay.count();
  const timespec pause{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  nanosleep(&pause, nullptr);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
}

// giftext's verdict on each distinct file content, asked once per content (it reads a
// long comment slowly).
class GiftextVerdicts {
 public:
  GiftextVerdicts() : installed_(test::toolInstalled("giftext")) {}
  // True when giftext is not installed.
  bool accepts(const TempDir& dir, const std::string& name, const Bytes& content) {
    if (!installed_) return true;
    for (const auto& [seen, verdict] : verdicts_) {
      if (seen == content) return verdict;
    }
    const std::string command = "giftext '" + dir.file(name) + "' >/dev/null 2>&1";
    const bool verdict = std::system(command.c_str()) == 0;
    verdicts_.emplace_back(content, verdict);
    return verdict;
  }

 private:
  bool installed_;
  std::vector<std::pair<Bytes, bool>> verdicts_;
};

// The run after a kill: it finds the journal and plays it back.
void recover(const std::string& gif) {
  const pid_t child = startDetached({gif, "/89"});
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string pattern(std::size_t n) {
  std::string text(n, ' ');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST(KilledOutright, DuringTheEmbeddingOfALargeTextFile) {
  TempDir dir;
  const Bytes before = GifBuilder().paletteHeader().image().comment("old").trailer().bytes();
  const std::string text = pattern((8 << 20) + 100);
  dir.write("NOTES.TXT", text);
  const std::vector<std::string> args{"pic", "notes.txt"};

  dir.write("PIC.GIF", before);
  const std::chrono::nanoseconds whole = timedRun(args);
  const Bytes after = dir.read("PIC.GIF");
  ASSERT_GT(after.size(), text.size());

  GiftextVerdicts giftext;
  int middle = 0;
  for (int i = 0; i < kInstants; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    dir.write("PIC.GIF", before);
    runAndKill(args, whole * i / kInstants);
    middle += dir.exists("PIC.GIF.gifscrib-journal") ? 1 : 0;
    recover("pic");
    const Bytes file = dir.read("PIC.GIF");
    EXPECT_TRUE(file == before || file == after) << file.size() << " bytes";
    EXPECT_EQ((std::vector<std::string>{"NOTES.TXT", "PIC.GIF"}), dir.names());
    EXPECT_TRUE(giftext.accepts(dir, "PIC.GIF", file));
  }
  RecordProperty("killedWhileWriting", middle);
}

TEST(KilledOutright, DuringATruncatingRemoval) {
  TempDir dir;
  GifBuilder g;
  g.paletteHeader().image();
  g.comment("first");
  const Bytes kept = g.bytes();
  g.comment(pattern(256 << 10)).trailer().filler(4 << 20, 0x1A);
  const Bytes before = g.bytes();
  Bytes after = kept;
  after.push_back(0x3B);
  const std::vector<std::string> args{"pic", "/rx"};

  dir.write("PIC.GIF", before);
  const std::chrono::nanoseconds whole = timedRun(args);
  ASSERT_EQ(after, dir.read("PIC.GIF"));

  GiftextVerdicts giftext;
  for (int i = 0; i < kInstants; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    dir.write("PIC.GIF", before);
    runAndKill(args, whole * i / kInstants);
    recover("pic");
    const Bytes file = dir.read("PIC.GIF");
    EXPECT_TRUE(file == before || file == after) << file.size() << " bytes";
    EXPECT_EQ(std::vector<std::string>{"PIC.GIF"}, dir.names());
    EXPECT_TRUE(giftext.accepts(dir, "PIC.GIF", file));
  }
}

// The comment is large enough that its extraction takes many pieces; the signal is sent
// once the extraction file exists, and at instants spread over the whole run.
TEST(StoppedBySignal, DuringAnExtractionLeavesNoExtractionFile) {
  TempDir dir;
  const std::string text = pattern(64 << 20);
  dir.write("PIC.GIF", GifBuilder().paletteHeader().image().comment(text).trailer().bytes());
  const std::vector<std::string> args{"pic", "/x"};
  const std::chrono::nanoseconds whole = timedRun(args);
  ASSERT_EQ(text.size(), dir.read("X1.TXT").size());
  std::remove(dir.file("X1.TXT").c_str());

  int stoppedWhileWriting = 0;
  for (int i = 0; i <= kInstants; ++i) {
    SCOPED_TRACE("signal " + std::to_string(i));
    const pid_t child = startDetached(args);
    int status = 0;
    bool ended = false;  // and waited for, so its number is no longer its own
    if (i == kInstants) {
      // Written under a temporary name until it is whole.
      auto writing = [&] {
        for (const std::string& name : dir.names()) {
          if (name.rfind(".gifscrib-part-", 0) == 0) return true;
        }
        return false;
      };
      while (!writing() && !ended) {
        ended = waitpid(child, &status, WNOHANG) == child;
        sched_yield();
      }
    } else {
      const auto ns = (whole * i / kInstants).count();
      const timespec pause{static_cast<time_t>(ns / 1000000000),
                           static_cast<long>(ns % 1000000000)};
      nanosleep(&pause, nullptr);
    }
    if (!ended) {
      kill(child, SIGTERM);
      waitpid(child, &status, 0);
    }
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(SIGTERM, WTERMSIG(status));
      if (dir.exists("X1.TXT")) {
        // The signal came after the extraction was complete and kept, before the end.
        EXPECT_EQ(text.size(), dir.read("X1.TXT").size());
      } else {
        ++stoppedWhileWriting;
      }
    } else {
      // It ended before the signal came: the file is whole.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(text.size(), dir.read("X1.TXT").size());
    }
    std::remove(dir.file("X1.TXT").c_str());
    EXPECT_EQ(std::vector<std::string>{"PIC.GIF"}, dir.names());
  }
  RecordProperty("stopped", stoppedWhileWriting);
}

}  // namespace
}  // namespace gifscrib
