// The progress line of a machine run: files and bytes done and the rate, redrawn in place
// on standard error, only when standard error is a terminal and the run has taken more
// than a second. It never touches standard output.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace gifscrib {

class Progress {
 public:
  static constexpr std::chrono::milliseconds kInterval{250};  // between redraws

  explicit Progress(bool wanted);
  // The totals so far; redraws the line when it is due.
  void update(std::int64_t files, std::int64_t bytes);
  // Blanks the line, if one was drawn.
  void finish();

 private:
  bool shown_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
  std::size_t width_ = 0;  // of the line last drawn
};

}  // namespace gifscrib
