// gifscrib.exe in Wine's console, in a pseudo-terminal: Wine draws its console window on
// the terminal, so the viewer's first page, a page key, Esc and the screen given back can
// be read off the emulated terminal. Runs when GIFSCRIB_WINE_EXE names the Windows
// program (tests/windows/run-under-wine sets it, with Wine's prefix); skipped otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/gif_builder.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace gifscrib::test {
namespace {

constexpr int kWineStartMs = 30000;  // a first start of Wine takes seconds

std::string numbered(const std::string& word, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += word + " " + std::to_string(i) + "\r\n";
  return text;
}

// The screen's rows, for a failure's message.
std::string screenRows(PtySession& pty) {
  std::string rows;
  for (int r = 1; r <= 25; ++r) rows += std::to_string(r) + ": " + pty.row(r) + "\n";
  return rows;
}

// Waits until Wine has written nothing more for a while, so that a key meets a screen
// that shows all the program has drawn.
void waitUntilQuiet(PtySession& pty) {
  std::size_t seen = pty.output().size();
  for (int quiet = 0, polls = 0; quiet < 5 && polls < 100; ++polls) {
    pty.waitForText("\x01", 100);  // takes in what has arrived
    quiet = pty.output().size() == seen ? quiet + 1 : 0;
    seen = pty.output().size();
  }
}

TEST(WineConsole, ViewerFirstPagePageDownEscAndTheScreenGivenBack) {
  const char* exe = std::getenv("GIFSCRIB_WINE_EXE");
  if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "GIFSCRIB_WINE_EXE names no program";
  TempDir dir;
  dir.write("pic.gif",
            GifBuilder().header().image().comment(numbered("line", 60)).trailer().bytes());
  PtyOptions options;
  options.program = {"wine", exe};
  options.locale = "C.UTF-8";  // Wine writes the console's characters in the locale's set
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));

  ASSERT_TRUE(pty.waitForText(" Ln 1-24", kWineStartMs)) << screenRows(pty);
  EXPECT_EQ("The Last Comment in PIC.GIF reads:", pty.row(1));
  EXPECT_EQ("", pty.row(2));
  EXPECT_EQ("line 1", pty.row(3));
  EXPECT_EQ("line 22", pty.row(24));
  EXPECT_EQ(0u, pty.row(25).find(" Ln 1-24     \xE2\x86\x91 \xE2\x86\x93 PgUp PgDn Home End"));
  EXPECT_EQ(0x70, pty.cellAttr(2, 25));  // the status row in the console's own colours

  waitUntilQuiet(pty);
  pty.send("\x1b[6~");  // PgDn, as the terminal sends it; Wine makes it the key event
  ASSERT_TRUE(pty.waitForText(" Ln 25-48")) << screenRows(pty);
  EXPECT_EQ("line 23", pty.row(1));

  waitUntilQuiet(pty);
  pty.send("\x1b");  // Esc leaves the viewer and the program
  ASSERT_EQ(0, pty.waitExit(kWineStartMs)) << screenRows(pty);
  EXPECT_FALSE(pty.screen().contains(" Ln 25-48"));
  EXPECT_TRUE(pty.screen().contains("Searching for last comment in PIC.GIF (Spacebar aborts) ..."));
  EXPECT_TRUE(pty.screen().contains("Completed viewing comment."));
}

// Standard output redirected, standard input the console: the transcript goes to the file,
// and the removal's question is asked in the console window, where its key is read.
TEST(WineConsole, AQuestionWithTheOutputRedirectedIsAskedInTheConsole) {
  const char* exe = std::getenv("GIFSCRIB_WINE_EXE");
  if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "GIFSCRIB_WINE_EXE names no program";
  TempDir dir;
  const Bytes two = GifBuilder().header().comment("one").image().comment("two").trailer().bytes();
  dir.write("pic.gif", two);
  PtyOptions options;
  options.program = {"wine", exe};
  options.locale = "C.UTF-8";
  options.stdoutPath = dir.file("out.txt");
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "/r1"}, dir.path()));
  ASSERT_TRUE(pty.waitForText("Press  y  to continue", kWineStartMs)) << screenRows(pty);
  waitUntilQuiet(pty);
  pty.send("n");
  ASSERT_EQ(0, pty.waitExit(kWineStartMs)) << screenRows(pty);
  EXPECT_EQ(two, dir.read("pic.gif"));
  const Bytes out = dir.read("out.txt");
  const std::string text(out.begin(), out.end());
  EXPECT_NE(std::string::npos,
            text.find("Press  y  to continue or any other key to abort. n\nAbort chosen.\n"))
      << text;
}

// Ctrl-C in the viewer reaches the program as the console's control event (Wine's console
// makes one of the key, as Windows does): the program gives the console back and ends.
TEST(WineConsole, CtrlCInTheViewerEndsTheProgram) {
  const char* exe = std::getenv("GIFSCRIB_WINE_EXE");
  if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "GIFSCRIB_WINE_EXE names no program";
  TempDir dir;
  dir.write("pic.gif",
            GifBuilder().header().image().comment(numbered("line", 60)).trailer().bytes());
  const Bytes before = dir.read("pic.gif");
  PtyOptions options;
  options.program = {"wine", exe};
  options.locale = "C.UTF-8";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "/v"}, dir.path()));
  ASSERT_TRUE(pty.waitForText(" Ln 1-24", kWineStartMs)) << screenRows(pty);
  waitUntilQuiet(pty);
  pty.send("\x03");
  EXPECT_NE(-1, pty.waitExit(kWineStartMs)) << screenRows(pty);
  EXPECT_EQ(before, dir.read("pic.gif"));
}

// Ctrl-C while a long embedding writes its comment: the control event is held back while
// the file changes, so the change is undone (or, when the event came late, complete): the
// file is the old one or the old one with the whole comment, never a part of it.
TEST(WineConsole, CtrlCDuringAnEmbeddingLeavesTheFileWholeOrAsBefore) {
  const char* exe = std::getenv("GIFSCRIB_WINE_EXE");
  if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  if (exe == nullptr || *exe == '\0') GTEST_SKIP() << "GIFSCRIB_WINE_EXE names no program";
  TempDir dir;
  const Bytes gif = GifBuilder().header().image().comment("first").trailer().bytes();
  dir.write("pic.gif", gif);
  dir.write("big.txt", std::string(64 << 20, 'x'));  // 64 MiB: long enough to be stopped
  PtyOptions options;
  options.program = {"wine", exe};
  options.locale = "C.UTF-8";
  PtySession pty(options);
  ASSERT_TRUE(pty.start({"pic", "big.txt"}, dir.path()));
  ASSERT_TRUE(pty.waitForText("Embedding", kWineStartMs)) << screenRows(pty);
  pty.send("\x03");
  EXPECT_NE(-1, pty.waitExit(kWineStartMs)) << screenRows(pty);
  const Bytes after = dir.read("pic.gif");
  if (after != gif) {
    // Complete: the old file up to its trailer, the comment, a trailer.
    ASSERT_GT(after.size(), gif.size() + (64u << 20));
    EXPECT_TRUE(std::equal(gif.begin(), gif.end() - 1, after.begin()));
    EXPECT_EQ(0x3B, after.back());
    EXPECT_TRUE(pty.screen().contains("Completed.")) << screenRows(pty);
  }
}

}  // namespace
}  // namespace gifscrib::test
