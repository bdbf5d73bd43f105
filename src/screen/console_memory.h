// The console used by every in-process test and when the program's screen is not a
// terminal: an 80 x 25 grid that keeps the rows scrolled off its top, or writes them out
// as a transcript while the run goes. Keys come from a script, from a file descriptor or,
// for a question, from the terminal; when they run out no key is waiting and a read
// gives Esc, so no search aborts, every prompt ends and nothing is confirmed.
#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "screen/console.h"

namespace gifscrib {

// Where a streamed transcript goes: writes one piece (writeStandardOutputPiece's contract).
using TranscriptSink = std::function<StreamWrite(std::string_view text, std::string& failure)>;

// Where a streamed transcript goes, seen from the terminal a question is asked on.
enum class TranscriptPlace {
  elsewhere,    // a file or a pipe
  theTerminal,  // the same terminal (TERM=dumb): rows a question showed are not written again
};

// Pieces of a streamed transcript are written at least this often while rows leave the
// screen, and at once when this many bytes are waiting.
inline constexpr int kTranscriptIntervalMs = 40;
inline constexpr std::size_t kTranscriptPieceBytes = 1 << 16;

class MemoryConsole : public Console {
 public:
  MemoryConsole(int columns = 80, int rows = 25);

  // Queues key codes; an extended key is 0 followed by its scan code.
  void pushKeys(std::initializer_list<int> codes);
  void pushText(std::string_view text);  // each byte one key code
  // Takes further keys from a descriptor (standard input when it is not a terminal).
  void readKeysFrom(int fd) { keyFd_ = fd; }
  // Once the keys run out, a key read (a question: the program waits for an answer) shows
  // the rows the terminal has not been shown yet and takes the key there (askTerminal);
  // the question's last row then records the answer. keyWaiting never asks.
  void askOnTerminal(TranscriptPlace transcript = TranscriptPlace::elsewhere) {
    asksOnTerminal_ = true;
    transcriptPlace_ = transcript;
  }

  // From here on the transcript is written to sink as the run goes: each row once it has
  // left the top of the screen (in pieces; see kTranscriptIntervalMs), the rest at
  // atExit. scrolledRows() then keeps nothing, and the console is a transcript.
  void streamTranscript(TranscriptSink sink);
  // Writes the rows that have left the screen and are not written yet. For any point of
  // the run, also just before the program ends of a signal (not from inside a handler).
  void flushTranscript();

  bool keyWaiting() override;
  int readKey() override;
  void present() override { flushTranscript(); }
  // A streamed transcript: writes the rows the screen still shows (only the first call
  // acts), and reports a failure to write it on standard error. Otherwise the whole
  // transcript goes to standard error.
  void atExit() override;
  bool isTranscript() const override { return static_cast<bool>(sink_); }
  int outputFailureCode() const override;

  int bellCount() const { return bells_; }
  // The kept rows and the screen rows as UTF-8 lines, trailing blanks and trailing
  // empty rows dropped: what a streamed transcript holds once the run has ended.
  std::string transcript() const;
  const std::vector<std::vector<Cell>>& scrolledRows() const { return scrolled_; }

 protected:
  void bell() override { ++bells_; }
  void scrolledOff(std::span<const Cell> topRow) override;
  void changed() override;

 private:
  bool fillFromFd(bool wait);
  void takeUtf8Key(std::uint8_t lead);
  int askAndRecord();
  // Adds row number `absolute` (counted from the console's first) to the transcript's
  // unwritten part; empty rows wait until a row that is not empty follows, so trailing
  // empty rows are never written.
  void addTranscriptRow(std::span<const Cell> row, long long absolute);
  void writePending();

  std::deque<int> keys_;
  int keyFd_ = -1;
  bool fdEnded_ = false;
  bool asksOnTerminal_ = false;
  TranscriptPlace transcriptPlace_ = TranscriptPlace::elsewhere;
  long long rowsScrolled_ = 0;  // rows that have left the top since the console began
  long long askedUpTo_ = 0;     // the rows (counted from the first) shown on the terminal
  int bells_ = 0;
  std::vector<std::vector<Cell>> scrolled_;

  TranscriptSink sink_;
  std::string pending_;  // transcript text not written yet
  std::size_t emptyRowsWaiting_ = 0;
  std::chrono::steady_clock::time_point lastWrite_;
  bool sinkGone_ = false;  // the sink took no more: later text is dropped
  bool ended_ = false;
  std::string failure_;  // why the sink failed, empty if it did not
};

}  // namespace gifscrib
