// The run context: every program-wide record of one run, owned by the top of the run
// and passed by reference. A test starts each run from a fresh one.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "run/comment_spot.h"
#include "run/run_settings.h"
#include "run/viewer_records.h"
#include "screen/console.h"
#include "screen/video_bios.h"

namespace gifscrib {

struct Run {
  Run(Console& c, std::vector<std::string> arguments) : console(c), args(std::move(arguments)) {}
  Run(Console& c, std::vector<std::string> arguments, std::vector<bool> hostPathFlags)
      : console(c), args(std::move(arguments)), hostPaths(std::move(hostPathFlags)) {}

  Console& console;
  // The arguments as DOS splits its command tail (runs of bytes above 0x20), but for the
  // host paths among them: each of those is one argument, as the user wrote it.
  std::vector<std::string> args;
  std::vector<bool> hostPaths;  // by argument; missing entries are not host paths
  int argCount() const { return static_cast<int>(args.size()); }
  const std::string& arg(int position) const { return args[position - 1]; }  // 1-based
  bool isHostPath(int position) const {
    return position >= 1 && static_cast<std::size_t>(position) <= hostPaths.size() &&
           hostPaths[position - 1];
  }

  RunSettings settings;
  std::string programName;  // shown in the usage screen
  // The directory to scan as the host names it (empty = current); scanDir is its DOS form.
  std::string scanHostDir;
  std::optional<File> gifFile;
  std::optional<File> textFile;

  CommentSpot lastComment;
  CommentTable commentTable;
  int searchCursorX = 1;  // where a search's progress line is drawn
  int searchCursorY = 1;
  int searchHeaderRows = 1;  // the rows the search's header took, above the progress line
  bool removalAborted = false;
  VideoState video;      // the adapter class and the emulated video BIOS
  ViewerRecords viewer;  // the line store and the viewer's program-wide state
};

}  // namespace gifscrib
