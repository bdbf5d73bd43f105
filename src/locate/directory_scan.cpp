#include "locate/directory_scan.h"

#include <array>
#include <cstdint>
#include <string>

#include "driver/ends.h"
#include "locate/all_comments.h"
#include "platform/directory.h"
#include "platform/dos_path.h"

namespace gifscrib {
namespace {

// The first six bytes of the file; fewer when it is shorter.
std::string readSignature(File& file) {
  std::array<std::uint8_t, 6> head{};
  const std::size_t n = file.readAt(0, head);
  return std::string(reinterpret_cast<const char*>(head.data()), n);
}

std::string hostPathOf(const std::string& hostDir, const std::string& name) {
  if (hostDir.empty()) return name;
  return hostDir.back() == '/' ? hostDir + name : hostDir + '/' + name;
}

bool isGifSignature(std::string_view head) { return head == "GIF87a" || head == "GIF89a"; }

}  // namespace

void scanDirectory(Run& run) {
  Console& con = run.console;
  RunSettings& s = run.settings;
  // The listing is taken once, from the directory as the host names it, so each file is
  // opened as listed even where upper-cased names would fit a different entry.
  const std::vector<FoundFile> files = listFilesWithExtension(run.scanHostDir, ".GIF");
  if (files.empty()) {
    const char* word = run.argCount() == 1 ? "current" : "specified";
    con.lineEnd();
    con.writeLine(std::string("NOTE: There are no GIF files in the ") + word + " directory.");
    endRun(run);
  }
  for (const FoundFile& found : files) {
    s.gifName = s.scanDir + upperDos(found.hostName);
    run.gifFile = File::openHostReadWriteOrEnd(hostPathOf(run.scanHostDir, found.hostName));
    if (!isGifSignature(readSignature(*run.gifFile))) {
      // After a count row the cursor comes down onto that file's old progress line; the
      // note replaces it whole, so no tail of it is left beside a short note.
      con.lineEnd();
      con.clearToEndOfRow();
      con.writeLine("NOTE: " + s.gifName + " is not a valid GIF file.");
      run.gifFile->close();
      continue;
    }
    findAllComments(run);
    run.gifFile->close();
    reportCommentCount(run);
  }
  con.lineEnd();
  con.clearToEndOfRow();
  endRun(run);
}

}  // namespace gifscrib
