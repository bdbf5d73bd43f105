// What both comment searches show: the header line, the progress line redrawn in place
// once per chunk, and the abort on a waiting key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "locate/search_steps.h"
#include "platform/signals.h"
#include "run/run.h"
#include "run/run_end.h"

namespace gifscrib {

// An empty line, the header "Searching for <what> in <gifName> (Spacebar aborts) ... ",
// and the progress position saved at the start of the row below it.
void writeSearchHeader(Run& run, std::string_view what);
// From the row below a search's progress line: back to the first row of its header, with
// every row of the header and of the progress line cleared, so that the line written
// there in their place leaves nothing of them, however many rows a long name took.
void returnToHeaderLine(Run& run);
// The progress line of one search, at the progress position.
class ProgressLine {
 public:
  explicit ProgressLine(Run& run) : run_(run), droppedSeen_(run.console.rowsDroppedByResize()) {}
  // "Examining specified GIF file: p1-p2 %" for the chunk first .. last of a file of
  // fileSize bytes, each percentage right-aligned in three characters ("  0", " 89",
  // "100"), then the rest of the row cleared; cut at the right edge of a narrow window,
  // so that it always takes one row. Nothing but this line may be written to
  // the console while the search runs: a line the row already shows, with the cursor
  // still after it, is not drawn again (most chunks of a large file show the same
  // percentages as the chunk before them).
  void show(std::int64_t first, std::int64_t last, std::int64_t fileSize);

 private:
  static constexpr std::size_t kLength = 39;  // every progress line has this length
  Run& run_;
  char shown_[kLength] = {};
  int shownColumn_ = 0;  // the cursor after the line last drawn; 0 before the first
  int shownRow_ = 0;
  long long droppedSeen_;  // rows the console had lost to resizes when last drawn
};
// A search's steps on the screen: the progress line for each chunk, and a waiting key
// stops the search.
class ScreenSteps final : public ChunkSteps {
 public:
  explicit ScreenSteps(Run& run) : run_(run), progress_(run) {}
  void begin(std::int64_t first, std::int64_t last, std::int64_t fileSize) override {
    progress_.show(first, last, fileSize);
  }
  // A signal held since a change completed ends the run here, its transcript written.
  bool goOn() override {
    if (signalsHeldToTheEnd() && terminationSignalPending()) endRun(run_);
    return !run_.console.keyWaiting();
  }

 private:
  Run& run_;
  ProgressLine progress_;
};
// Ends the progress line; with a key waiting then (it is left waiting), writes
// "Abort chosen." and ends the run.
void endSearch(Run& run);

}  // namespace gifscrib
