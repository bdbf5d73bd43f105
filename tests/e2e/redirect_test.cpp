// The built program with its standard streams redirected while a terminal is there: the
// screen goes to the terminal only when standard output is the terminal, otherwise the
// transcript goes to standard output; a question is still asked on the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/gif_builder.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::PtyOptions;
using test::PtySession;
using test::TempDir;

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Bytes threeComments() {
  return GifBuilder()
      .header()
      .comment("one")
      .image()
      .comment("two")
      .comment("three")
      .trailer()
      .bytes();
}

std::string numbered(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class Redirected : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
    dir.write("pic.gif", threeComments());
  }
  TempDir dir;
};

// Which console a run gets, by where its standard streams go.
TEST_F(Redirected, TheScreenGoesToTheTerminalOnlyWhenStandardOutputIsIt) {
  dir.write("keys", "");
  enum class Output { file, pipe, terminal };
  struct Case {
    const char* name;
    Output output;
    bool inputFromFile;
    const char* term;
    bool drawn;  // the screen drawn on the terminal (escape sequences, the cursor query)
  };
  const Case cases[] = {
      {"output a file, input the terminal", Output::file, false, "xterm", false},
      {"output a file, input a file", Output::file, true, "xterm", false},
      {"output a pipe, input the terminal", Output::pipe, false, "xterm", false},
      {"output a pipe, input a file", Output::pipe, true, "xterm", false},
      {"output the terminal, input a file", Output::terminal, true, "xterm", true},
      {"output the terminal, input the terminal", Output::terminal, false, "xterm", true},
      {"output the terminal under TERM=dumb", Output::terminal, false, "dumb", false},
  };
  ASSERT_EQ(0, mkfifo(dir.file("out.fifo").c_str(), 0600));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.term = c.term;
    options.stderrPath = dir.file("err.txt");
    if (c.output == Output::file) options.stdoutPath = dir.file("out.txt");
    if (c.output == Output::pipe) options.stdoutPath = dir.file("out.fifo");
    if (c.inputFromFile) options.stdinPath = dir.file("keys");
    // The pipe's reader: what comes through it.
    std::string piped;
    std::thread reader;
    if (c.output == Output::pipe) {
      reader = std::thread([&] { piped = fileText(dir.file("out.fifo")); });
    }
    PtySession pty(options);
    ASSERT_TRUE(pty.start({"pic"}, dir.path()));
    const int exitCode = pty.waitExit();
    if (reader.joinable()) reader.join();
    ASSERT_EQ(0, exitCode);
    const std::string line = "PIC.GIF contains 3 comments.";
    EXPECT_EQ("", fileText(dir.file("err.txt")));
    if (c.output != Output::terminal) {
      const std::string out = c.output == Output::file ? fileText(dir.file("out.txt")) : piped;
      EXPECT_EQ("\n" + line + "\n", out);
      EXPECT_EQ("", pty.output());  // the terminal is not touched
    } else if (c.drawn) {
      EXPECT_NE(std::string::npos, pty.output().find("\x1b[")) << pty.output();
      EXPECT_EQ(line, pty.row(2));
    } else {
      // Plain text on the terminal, the way a file would hold it.
      EXPECT_EQ("\r\n" + line + "\r\n", pty.output());
    }
    test::expectGivenBack(pty);
  }
}

// gifscrib pic /r1 > log: the question and the key on the terminal, as rm -i asks; the
// transcript records question and answer.
TEST_F(Redirected, AQuestionIsAskedOnTheTerminalAndRecordedInTheTranscript) {
  for (const char* key : {"y", "n"}) {
    SCOPED_TRACE(key);
    dir.write("pic.gif", threeComments());
    PtyOptions options;
    options.stdoutPath = dir.file("out.txt");
    options.stderrPath = dir.file("err.txt");
    PtySession pty(options);
    ASSERT_TRUE(pty.start({"pic", "/r1"}, dir.path()));
    ASSERT_TRUE(pty.waitForText("Press  y  to continue or any other key to abort."));
    EXPECT_EQ("ATTENTION! About to ERASE comment beginning:", pty.row(3));
    EXPECT_EQ("one", pty.row(5));
    pty.send(key);
    ASSERT_EQ(0, pty.waitExit());
    EXPECT_EQ(std::string("Press  y  to continue or any other key to abort. ") + key, pty.row(7));
    const std::string out = fileText(dir.file("out.txt"));
    const std::string asked =
        "ATTENTION! About to ERASE comment beginning:\n\none\n\n"
        "Press  y  to continue or any other key to abort. " +
        std::string(key) + "\n";
    EXPECT_NE(std::string::npos, out.find(asked)) << out;
    if (key[0] == 'y') {
      EXPECT_TRUE(out.ends_with(asked + "Comment #1 erased (unsafe to remove by truncation).\n"))
          << out;
      EXPECT_NE(threeComments(), dir.read("pic.gif"));
    } else {
      EXPECT_TRUE(out.ends_with(asked + "Abort chosen.\n")) << out;
      EXPECT_EQ(threeComments(), dir.read("pic.gif"));
    }
    EXPECT_EQ("", fileText(dir.file("err.txt")));
    test::expectGivenBack(pty);
  }
}

// TERM=dumb on the terminal: the transcript is written to the terminal, and a question
// shows its rows there once.
TEST_F(Redirected, UnderADumbTerminalAQuestionsRowsAreShownOnce) {
  PtyOptions options;
  options.term = "dumb";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "/r1"}, dir.path()));
  ASSERT_TRUE(pty.waitForText("Press  y  to continue or any other key to abort."));
  pty.send("n");
  ASSERT_EQ(0, pty.waitExit());
  const std::vector<std::string> shown = {
      "",
      "Searching for all comments in PIC.GIF (Spacebar aborts) ...",
      "ATTENTION! About to ERASE comment beginning:",
      "",
      "one",
      "",
      "Press  y  to continue or any other key to abort. n",
      "Abort chosen.",
      ""};
  for (std::size_t r = 0; r < shown.size(); ++r) {
    EXPECT_EQ(shown[r], pty.row(static_cast<int>(r) + 1)) << r + 1;
  }
  EXPECT_EQ(std::string::npos, pty.output().find("\x1b"));  // plain text, nothing drawn
  EXPECT_EQ(threeComments(), dir.read("pic.gif"));
}

// While the program waits for the answer, the rows that have left its screen are in the
// file already: the transcript is written as the run goes, not only at its end.
TEST_F(Redirected, RowsThatLeftTheScreenAreWrittenBeforeTheRunEnds) {
  dir.write("pic.gif",
            GifBuilder().header().comment(numbered(40)).image().comment("last").trailer().bytes());
  PtyOptions options;
  options.stdoutPath = dir.file("out.txt");
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "/v1", "/r1"}, dir.path()));
  ASSERT_TRUE(pty.waitForText("Press  y  to continue"));
  const std::string sofar = fileText(dir.file("out.txt"));
  EXPECT_NE(std::string::npos, sofar.find("COMMENT #1 in PIC.GIF reads:\n\nline 1\nline 2\n"))
      << sofar;
  EXPECT_EQ(std::string::npos, sofar.find("Press  y")) << sofar;  // still on the screen
  pty.send("n");
  ASSERT_EQ(0, pty.waitExit());
  EXPECT_TRUE(fileText(dir.file("out.txt")).ends_with("Abort chosen.\n"));
}

// The reader of the output goes away: the program ends quietly, and a change it makes is
// whole.
TEST_F(Redirected, AClosedPipeEndsTheRunQuietlyAndLeavesNoChangeHalfDone) {
  for (int i = 1; i <= 60; ++i) dir.write("p" + std::to_string(i) + ".gif", threeComments());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"/a"}, {"pic", "/rx"}, {"pic", "/v1"}}) {
    SCOPED_TRACE(args.back());
    int out[2], err[2];
    ASSERT_EQ(0, pipe(out));
    ASSERT_EQ(0, pipe(err));
    close(out[0]);  // nobody reads
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setsid();
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      signal(SIGPIPE, SIG_DFL);
      std::vector<char*> argv{const_cast<char*>(GIFSCRIB_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(GIFSCRIB_BINARY, argv.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    close(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    EXPECT_EQ("", said);
    if (args.back() == "/rx") {
      EXPECT_EQ(GifBuilder().header().comment("one").image().comment("two").trailer().bytes(),
                dir.read("pic.gif"));
      dir.write("pic.gif", threeComments());
    }
  }
}

}  // namespace
}  // namespace gifscrib
