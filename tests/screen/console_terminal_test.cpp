/*
 * Runs TerminalConsole on a scripted port and checks both directions: the bytes it sends for a
 * change on the screen, and the key codes it makes of the bytes it reads. FakeTerminal holds the
 * state the two sides share, and FakePort gives the console access to it. Output is held back
 * until present(), a wait for a key, enough time on the clock or giveBack() lets it out, so a test
 * calls one of these before it looks at the bytes. The later tests feed the same bytes to a
 * VirtualTerminal and check the picture and the cursor instead of the sequences.
 */
#include "screen/console_terminal.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "run/run.h"
#include "screen/screen_support.h"
#include "support/virtual_terminal.h"

namespace gifscrib {
namespace {

using test::kHaveVirtualTerminal;
using test::VirtualTerminal;

// Negative, so it cannot be mistaken for a typed byte, which type() stores as 0 to 255.
constexpr int kPause = -100;  // in FakeTerminal::input: no byte comes within a wait

// The terminal as a test sees it: what the console wrote, scripted input, a clock that
// moves only when the test moves it.
struct FakeTerminal {
  std::string written;
  std::deque<int> input;
  long long now = 0;
  int reads = 0;
  // Length of written when readByte is first called; it tells what was already on the terminal
  // before the console began to wait.
  std::size_t writtenAtFirstRead = std::string::npos;
  // Bytes the console has left with the port for giving the terminal back; the fake stores them
  // and does not send them.
  std::string giveBack;
  bool restored = false;

  void type(std::string_view bytes) {
    // The cast keeps bytes from 0x80 up positive where char is signed; as negative numbers they
    // could pass for kPause.
    for (char c : bytes) input.push_back(static_cast<std::uint8_t>(c));
  }
};

class FakePort : public TerminalPort {
 public:
  explicit FakePort(FakeTerminal& t) : t_(t) {}
  void write(std::string_view bytes) override { t_.written += bytes; }
  // A pause at the front hides the bytes behind it, as if they had not been typed yet.
  bool inputWaiting() override { return !t_.input.empty() && t_.input.front() != kPause; }
  // A read with a timeout uses up one pause and reports kInputNotReady. A read without one
  // (negative timeout) skips pauses and takes the next byte, since it would wait through them.
  int readByte(int timeoutMs) override {
    if (t_.reads++ == 0) t_.writtenAtFirstRead = t_.written.size();
    while (!t_.input.empty() && t_.input.front() == kPause) {
      t_.input.pop_front();
      if (timeoutMs >= 0) return kInputNotReady;
    }
    // With the script used up, a read without a timeout reports the end of input instead of
    // blocking, so a test cannot hang here.
    if (t_.input.empty()) return timeoutMs >= 0 ? kInputNotReady : kInputEnded;
    const int byte = t_.input.front();
    t_.input.pop_front();
    return byte;
  }
  void setGiveBackSequence(std::string_view bytes) override { t_.giveBack = bytes; }
  void restore() override { t_.restored = true; }
  long long milliseconds() override { return t_.now; }

 private:
  FakeTerminal& t_;
};

// An 80 by 25 console whose port refers to t, so t has to outlive it. start is the cursor position
// the terminal is taken to have, and stray holds bytes read before the console existed.
std::unique_ptr<TerminalConsole> consoleOn(FakeTerminal& t, TerminalPosition start = {1, 1},
                                           std::string_view stray = {}) {
  return std::make_unique<TerminalConsole>(std::make_unique<FakePort>(t), 80, 25, start, stray);
}

struct SgrCase {
  std::uint8_t attr;
  const char* sequence;
};

TEST(SgrForAttribute, DosColoursInAnsiOrder) {
  // DOS and ANSI number red and blue the other way round: 0x01 gives 34 and 0x04 gives 31.
  // Foreground 7 on background 0 is what the reset already gives, so neither is spelled out: 0x17
  // sends just the background, 44. 0x9E splits into foreground 14 (93), background 1 (44) and the
  // blink bit (5).
  const SgrCase cases[] = {
      {0x07, "\x1b[0m"},         {0x00, "\x1b[0;30m"}, {0x01, "\x1b[0;34m"},
      {0x02, "\x1b[0;32m"},      {0x03, "\x1b[0;36m"}, {0x04, "\x1b[0;31m"},
      {0x05, "\x1b[0;35m"},      {0x06, "\x1b[0;33m"}, {0x08, "\x1b[0;90m"},
      {0x0E, "\x1b[0;93m"},      {0x0F, "\x1b[0;97m"}, {0x70, "\x1b[0;30;47m"},
      {0x7F, "\x1b[0;97;47m"},   {0x17, "\x1b[0;44m"}, {0x47, "\x1b[0;41m"},
      {0x9E, "\x1b[0;93;44;5m"}, {0x87, "\x1b[0;5m"},
  };
  for (const SgrCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(c.sequence, sgrForAttribute(c.attr));
  }
}

struct RenderCase {
  const char* name;
  std::function<void(Console&)> change;
  std::string sequence;  // what the next update sends
};

TEST(TerminalConsole, SendsWhatChangedAsSequences) {
  const RenderCase cases[] = {
      {"text in the normal attribute", [](Console& c) { c.write("ab"); }, "\x1b[0mab"},
      {"black on light grey",
       [](Console& c) {
         c.setAttribute(0x70);
         c.write("a");
       },
       "\x1b[0;30;47ma"},
      {"control bytes and DEL as their glyphs",
       [](Console& c) {
         // None of these may reach the terminal as it is: a raw 0x1B would start a sequence. Each
         // goes out as the UTF-8 of its code page 437 glyph, and 0x00 as a space.
         for (int b : {0x1B, 0x7F, 0x00, 0x9B, 0x0C}) c.writeChar(static_cast<std::uint8_t>(b));
       },
       "\x1b[0m\xe2\x86\x90\xe2\x8c\x82 \xc2\xa2\xe2\x99\x80"},
      {"box drawing", [](Console& c) { c.write("\xc9\xcd\xbb"); },
       "\x1b[0m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},
      {"bell takes no cell", [](Console& c) { c.write("\a"); }, "\a"},
      {"cursor moved", [](Console& c) { c.setCursor(10, 5); }, "\x1b[5;10H"},
      {"text elsewhere",
       [](Console& c) {
         c.setCursor(3, 2);
         c.write("x");
       },
       "\x1b[2;3H\x1b[0mx"},
      {"last column: the next row at once",
       [](Console& c) {
         // The console's cursor is on row 2 as soon as column 80 is written, while a terminal
         // commonly holds its wrap back until the next character; the explicit move makes the two
         // agree.
         c.setCursor(80, 1);
         c.write("x");
       },
       "\x1b[1;80H\x1b[0mx\x1b[2;1H"},
      {"cursor hidden", [](Console& c) { c.setCursorShape(kDefaultCursorShape | kCursorOffBit); },
       "\x1b[?25l"},
      {"block cursor", [](Console& c) { c.setCursorShape(0x0010); }, "\x1b[1 q"},
      {"underline cursor", [](Console& c) { c.setCursorShape(0x0607); }, "\x1b[3 q"},
      {"start shape leaves the terminal's own",
       [](Console& c) { c.setCursorShape(kDefaultCursorShape); }, ""},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new terminal for each case, so the first text sent carries its attribute sequence whatever
    // the case before it did.
    FakeTerminal t;
    auto console = consoleOn(t);
    c.change(*console);
    console->present();
    EXPECT_EQ(c.sequence, t.written);
  }
}

TEST(TerminalConsole, SendsOnlyCellsThatDiffer) {
  FakeTerminal t;
  auto console = consoleOn(t);
  console->write("abc");
  console->present();
  // Forgets the first update, so that the comparison covers the second one alone.
  t.written.clear();
  console->setCursor(1, 1);
  // Columns 1 and 2 get the characters they already show; only column 3 differs. The attribute is
  // not sent again, as the terminal still has it set.
  console->write("abd");
  console->present();
  EXPECT_EQ("\x1b[1;3Hd", t.written);
}

TEST(TerminalConsole, BridgesShortGapsWithTheCellsInBetween) {
  FakeTerminal t;
  auto console = consoleOn(t);
  console->write("Examining:  10- 20 %");
  console->present();
  t.written.clear();
  console->setCursor(12, 1);
  // The digits in columns 14 and 18 change. The three cells between them go out again as three
  // bytes, where ESC[1;18H would take seven.
  console->write(" 11- 21");
  console->present();
  EXPECT_EQ("\x1b[1;14H1- 21", t.written);  // "- 2" again costs less than a move
}

TEST(TerminalConsole, CoalescesRapidRedraws) {
  FakeTerminal t;
  auto console = consoleOn(t);
  std::size_t redrawBytes = 0;
  for (int i = 0; i < 100000; ++i) {
    if (i % 10 == 0) ++t.now;  // 10,000 redraws a second
    // A shorter text leaves the tail of a longer one on the row. The last one, for i = 99999, is
    // 999% and has the full length, so the row checked below has no such remains.
    const std::string progress = "Searching ... " + std::to_string(i % 1000) + "%";
    console->setCursor(1, 2);
    console->write(progress);
    redrawBytes += progress.size();
  }
  // The last redraw may still be held back; without this the screen could end on an older number.
  console->present();
  // The redraws come to about 1.79 million bytes over ten seconds of the fake clock, and less than
  // a hundredth of that may be sent.
  EXPECT_LT(t.written.size() * 100, redrawBytes);
  if (!kHaveVirtualTerminal) return;
  VirtualTerminal screen(80, 25);
  screen.feed(t.written);
  EXPECT_EQ("Searching ... 999%", screen.row(2));
}

TEST(TerminalConsole, ShowsTheScreenBeforeWaitingForAKey) {
  FakeTerminal t;
  auto console = consoleOn(t);
  console->write("Remove it (y/n)? ");
  EXPECT_EQ("", t.written);  // no time has passed: held back
  t.type("y");
  EXPECT_EQ('y', console->readKey());
  // Cuts written at the first read, so the prompt counts only if it went out before the console
  // asked for the key.
  EXPECT_NE(std::string::npos, t.written.substr(0, t.writtenAtFirstRead).find("Remove it"));
}

TEST(TerminalConsole, KeyWaitingLeavesTheKeyQueued) {
  FakeTerminal t;
  auto console = consoleOn(t);
  EXPECT_FALSE(console->keyWaiting());
  t.type("\x1b[6~");
  t.now += kQuietPollMs;  // a quiet terminal is asked again only a moment later
  EXPECT_TRUE(console->keyWaiting());
  EXPECT_TRUE(console->keyWaiting());
  // Asking twice took no byte from the terminal: keyWaiting goes by inputWaiting and leaves the
  // reading to readKey.
  EXPECT_EQ(0, t.reads);
  // Page Down comes as two codes, 0 and then 0x51, from two calls, though its four bytes make one
  // sequence.
  EXPECT_EQ(0, console->readKey());
  EXPECT_EQ(0x51, console->readKey());
  EXPECT_TRUE(t.input.empty());
}

// A search asks after every chunk; a terminal found quiet is not asked again within the
// same millisecond, and a key typed meanwhile is seen at the first poll after it.
TEST(TerminalConsole, AQuietTerminalIsAskedAgainOnlyAMomentLater) {
  FakeTerminal t;
  auto console = consoleOn(t);
  EXPECT_FALSE(console->keyWaiting());
  t.type("q");
  // The q is already queued, but the clock stands still since the last poll, so the quiet answer
  // is given again.
  EXPECT_FALSE(console->keyWaiting());
  t.now += kQuietPollMs;
  EXPECT_TRUE(console->keyWaiting());
  EXPECT_EQ('q', console->readKey());
}

TEST(TerminalConsole, ReadsKeysThroughEscapeSequences) {
  FakeTerminal t;
  auto console = consoleOn(t);
  t.type("\x1b");
  // The pause makes the first ESC a key by itself. Without it the decoder would see ESC ESC [ A
  // and the test would not show that the timed wait ends a lone ESC.
  t.input.push_back(kPause);
  t.type("\x1b[A\x7fq\x1b");
  const std::vector<int> expected = {27, 0, 0x48, 8, 'q', 27};
  std::vector<int> codes;
  // Bounded by the expected count, because at the end of the input readKey goes on returning 27.
  for (std::size_t i = 0; i < expected.size(); ++i) codes.push_back(console->readKey());
  EXPECT_EQ(expected, codes);
}

TEST(TerminalConsole, ReadsOnlyTheBytesOfOneKey) {
  FakeTerminal t;
  auto console = consoleOn(t);
  t.type("ab");
  EXPECT_EQ('a', console->readKey());
  EXPECT_EQ(1u, t.input.size());  // b is still the terminal's
}

TEST(TerminalConsole, EndOfInputGivesEscAndNoKeyWaiting) {
  FakeTerminal t;
  auto console = consoleOn(t);
  // The script is empty, so the read without a timeout gives kInputEnded, which readKey turns into
  // ESC each time it is asked.
  EXPECT_EQ(27, console->readKey());
  EXPECT_FALSE(console->keyWaiting());
  EXPECT_EQ(27, console->readKey());
}

TEST(TerminalConsole, BytesReadBeforeTheStartAreTheFirstKeys) {
  FakeTerminal t;
  // The port has no input of its own here, so the q can come only from the stray bytes.
  auto console = consoleOn(t, {1, 1}, "q");
  EXPECT_TRUE(console->keyWaiting());
  EXPECT_EQ('q', console->readKey());
}

TEST(TerminalConsole, StartsOnTheBottomRowWithoutAnAnswer) {
  FakeTerminal t;
  auto console =
      std::make_unique<TerminalConsole>(std::make_unique<FakePort>(t), 80, 25, std::nullopt);
  // With no known start position the console assumes the last row, and its first update moves the
  // cursor there, so that both sides agree from then on.
  EXPECT_EQ(25, console->cursorRow());
  console->present();
  EXPECT_EQ("\x1b[25;1H", t.written);
}

TEST(TerminalConsole, GivesTheTerminalBack) {
  FakeTerminal t;
  auto console = consoleOn(t);
  console->write("abc");
  console->setCursorShape(0x0010 | kCursorOffBit);
  console->enterAlternateScreen();
  EXPECT_NE(std::string::npos, t.giveBack.find("\x1b[?1049l"));  // what a signal would send
  console->giveBack();
  EXPECT_TRUE(t.restored);
  // The order matters: the cursor is shown and its shape reset after the alternate screen is left,
  // since leaving it may bring back an older cursor. The line end comes last because the cursor
  // stands behind "abc".
  EXPECT_TRUE(t.written.ends_with("\x1b[0m\x1b[?1007l\x1b[?1049l\x1b[?25h\x1b[0 q\r\n"))
      << t.written;
  const std::size_t length = t.written.size();
  // After giveBack the console sends nothing more, neither for new text nor for a second giveBack.
  console->write("late");
  console->giveBack();
  EXPECT_EQ(length, t.written.size());
}

TEST(TerminalConsole, GivesBackAtTheStartOfALine) {
  FakeTerminal t;
  auto console = consoleOn(t);
  console->writeLine("done");
  console->giveBack();
  // writeLine has already put the cursor in column 1, so no further line end follows the attribute
  // reset.
  EXPECT_TRUE(t.written.ends_with("\x1b[2;1H\x1b[0m")) << t.written;
}

// The semantics on a terminal emulator: what the user finally sees.
class TerminalScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  }
  // Sends the pending changes and plays them on the emulator. written is emptied so that the next
  // call does not play the same bytes twice.
  void show(Console& console) {
    console.present();
    screen.feed(t.written);
    t.written.clear();
  }
  FakeTerminal t;
  VirtualTerminal screen{80, 25};
};

TEST_F(TerminalScreen, KeepsWhatTheScreenShowedBefore) {
  screen.feed("$ earlier output\r\n$ gifscrib pic\r\n");
  // The start has to match the emulator's cursor, which two lines of output have left on row 3.
  // The empty line stays on row 3, the message goes to row 4 and the cursor ends on row 5.
  auto console = consoleOn(t, {1, 3});
  console->writeLine("");
  console->writeLine("PROBLEM: something");
  show(*console);
  EXPECT_EQ("$ earlier output", screen.row(1));
  EXPECT_EQ("$ gifscrib pic", screen.row(2));
  EXPECT_EQ("PROBLEM: something", screen.row(4));
  EXPECT_EQ(1, screen.cursorColumn());
  EXPECT_EQ(5, screen.cursorRow());
}

TEST_F(TerminalScreen, RowsScrolledOffReachTheScrollbackWhole) {
  for (int i = 1; i <= 24; ++i) screen.feed("f" + std::to_string(i) + "\r\n");
  auto console = consoleOn(t, {1, 25});
  for (int i = 1; i <= 30; ++i) console->writeLine("line " + std::to_string(i));
  show(*console);  // one update for all 30 scrolls
  std::vector<std::string> expected;
  for (int i = 1; i <= 24; ++i) expected.push_back("f" + std::to_string(i));
  for (int i = 1; i <= 6; ++i) expected.push_back("line " + std::to_string(i));
  EXPECT_EQ(expected, screen.scrollback());
  for (int r = 1; r <= 24; ++r) EXPECT_EQ("line " + std::to_string(r + 6), screen.row(r));
  EXPECT_EQ("", screen.row(25));
}

TEST_F(TerminalScreen, ClearsInTheCurrentAttribute) {
  auto console = consoleOn(t);
  console->setAttribute(0x1F);
  console->clearScreen();
  console->write("x");
  show(*console);
  EXPECT_EQ(0x1F, screen.cellAttr(1, 1));
  EXPECT_EQ(0x1F, screen.cellAttr(80, 25));
  EXPECT_EQ("x", screen.row(1));
}

TEST_F(TerminalScreen, ScrollsInABlankRowOfTheCurrentAttribute) {
  auto console = consoleOn(t, {1, 25});
  console->setAttribute(0x9E);
  console->write(" credit ");
  console->lineEnd();
  show(*console);
  // The text moved up one row with the scroll. substr drops the blank before it; the one after it
  // is not part of what row() returns.
  EXPECT_EQ("credit", screen.row(24).substr(1));
  EXPECT_EQ(0x9E, screen.cellAttr(1, 24));
  EXPECT_EQ(0x9E, screen.cellAttr(80, 25));
}

TEST_F(TerminalScreen, TheViewerScreenComesAndGoes) {
  screen.feed("$ before\r\n");
  auto console = consoleOn(t, {1, 2});
  console->writeLine("Completed viewing comment.");
  show(*console);
  gifscrib::Run run(*console, {});
  ScreenSave save;
  // Saving the screen also switches to the alternate one, so the viewer's page never overwrites
  // the rows the user had.
  saveScreen(run.console, run.video, save);
  hideCursor(run.console, run.video);
  console->setCursor(1, 1);
  console->setAttribute(0x70);
  console->write("viewer page");
  show(*console);
  EXPECT_TRUE(screen.alternateScreen());
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ("viewer page", screen.row(1));

  showCursor(run.console, run.video);
  console->setAttribute(0x07);
  // Still on the alternate screen; the lines checked below come from the main screen, which this
  // does not touch.
  console->clearScreen();
  restoreScreen(run.console, run.video, save);
  show(*console);
  EXPECT_FALSE(screen.alternateScreen());
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ("$ before", screen.row(1));
  EXPECT_EQ("Completed viewing comment.", screen.row(2));
  EXPECT_EQ(1, screen.cursorColumn());
  EXPECT_EQ(3, screen.cursorRow());
}

// Leaving the alternate screen, this terminal brings back the cursor as it was on
// entering it; the cursor the program has set still holds afterwards.
TEST_F(TerminalScreen, TheCursorSetOnTheViewerScreenHoldsAfterIt) {
  auto console = consoleOn(t, {1, 1});
  console->setCursorShape(0x0E0F | kCursorOffBit);
  show(*console);
  EXPECT_FALSE(screen.cursorVisible());
  console->enterAlternateScreen();
  // Entered with a hidden cursor, so the terminal hides it again on leaving. The console has to
  // send its own shape and visibility once more after that.
  console->setCursorShape(0x000F);  // a visible block
  show(*console);
  EXPECT_TRUE(screen.cursorVisible());
  console->leaveAlternateScreen();
  show(*console);
  EXPECT_FALSE(screen.alternateScreen());
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(test::CursorStyle::block, screen.cursorStyle());
}

TEST(TerminalWithoutAlternateScreen, TheProgramsLinesComeBackAfterTheViewer) {
  if (!kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  FakeTerminal t;
  // The last argument takes the alternate screen away from the emulator. The viewer's page then
  // really overwrites the line, and it comes back only because restoreScreen puts the saved cells
  // into the console to be drawn again.
  VirtualTerminal screen(80, 25, false);
  auto console = consoleOn(t, {1, 1});
  console->writeLine("Completed viewing comment.");
  gifscrib::Run run(*console, {});
  ScreenSave save;
  saveScreen(run.console, run.video, save);
  console->clearScreen();
  console->write("viewer page");
  console->present();
  console->clearScreen();
  restoreScreen(run.console, run.video, save);
  console->present();
  screen.feed(t.written);
  EXPECT_EQ("Completed viewing comment.", screen.row(1));
  EXPECT_EQ(1, screen.cursorColumn());
  EXPECT_EQ(2, screen.cursorRow());
}

TEST_F(TerminalScreen, GivesBackTheCursorOnAFreshLine) {
  auto console = consoleOn(t, {1, 1});
  console->write("no line end");
  console->setCursorShape(0x0010 | kCursorOffBit);
  console->giveBack();
  screen.feed(t.written);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(1, screen.cursorColumn());
  EXPECT_EQ(2, screen.cursorRow());
  // The fresh row has the normal attribute, so what is printed next does not take on a colour of
  // the program.
  EXPECT_EQ(0x07, screen.cellAttr(1, 2));
}

}  // namespace
}  // namespace gifscrib
