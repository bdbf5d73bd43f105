/*
 * Keeps one status line on standard error up to date: each redraw returns to the start of the line
 * and writes over the old text, and width_ carries the length of that text to the next update and
 * to finish.
 */
#include "machine/progress.h"

#include <cstdio>
#include <string>

#include "platform/file_tree.h"
#include "platform/process.h"

namespace gifscrib {
namespace {

constexpr std::chrono::seconds kQuietStart(1);

std::string mebibytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
  return text;
}

}  // namespace

Progress::Progress(bool wanted)
    : shown_(wanted && standardErrorIsTerminal()),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

void Progress::update(std::int64_t files, std::int64_t bytes) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // Past this check at least a second has gone by, so the rate below never divides by zero.
  if (now - start_ < kQuietStart || now - last_ < kInterval) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = "gifscrib: " + std::to_string(files) + (files == 1 ? " file, " : " files, ") +
                     mebibytes(static_cast<double>(bytes)) + ", " +
                     mebibytes(static_cast<double>(bytes) / seconds) + "/s";
  const std::size_t width = line.size();
  // Spaces cover what a longer line left behind: after 40 characters, a line of 36 gets 4 more.
  if (line.size() < width_) line.append(width_ - line.size(), ' ');
  width_ = width;
  std::string text(1, '\r');
  text.append(line);
  writeStandardError(text);
}

void Progress::finish() {
  if (width_ == 0) return;
  // Formed by appending: GCC's -O3 warns falsely on the concatenation.
  std::string blank(1, '\r');
  blank.append(width_, ' ');
  blank.push_back('\r');
  writeStandardError(blank);
  width_ = 0;
}

}  // namespace gifscrib
