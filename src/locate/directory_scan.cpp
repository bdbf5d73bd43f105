#include "locate/directory_scan.h"

#include <cstdint>
#include <span>
#include <string>

#include "gif/format.h"
#include "locate/all_comments.h"
#include "locate/chunk_reader.h"
#include "ops/gif_lock.h"
#include "platform/directory.h"
#include "platform/dos_path.h"
#include "run/run_end.h"

namespace gifscrib {
namespace {

// Whether the file begins with a GIF signature. The first read of the reader takes the
// whole of a small file, so the search that follows reads nothing more.
bool hasGifSignature(ChunkReader& reader) {
  if (reader.fileSize() < kSignatureSize) return false;
  return isGifSignature(reader.bytes(0, kSignatureSize - 1));
}

}  // namespace

void scanDirectory(Run& run) {
  Console& con = run.console;
  RunSettings& s = run.settings;
  // The listing is taken once, from the directory as the host names it, so each file is
  // opened as listed even where upper-cased names would fit a different entry.
  const ListedDirectory listed(run.scanHostDir, ".GIF");
  const std::vector<FoundFile>& files = listed.files();
  if (files.empty()) {
    const char* word = run.argCount() == 1 ? "current" : "specified";
    con.lineEnd();
    con.writeLine(std::string("NOTE: There are no GIF files in the ") + word + " directory.");
    endRun(run);
  }
  for (const FoundFile& found : files) {
    // Beside a host path the file's name is shown as the host stores it.
    s.gifNameForm = s.scanDirForm;
    s.gifName =
        s.scanDir + (s.scanDirForm == NameForm::host ? found.hostName : upperDos(found.hostName));
    run.gifFile = listed.openReadWriteOrEnd(found);
    // Each file is shared with other readers while it is counted, and waited for while a
    // run changes it; the lock goes when the file is closed.
    const bool waited = waitForGifLock(run, *run.gifFile, FileLock::shared);
    const std::int64_t size = waited ? run.gifFile->size() : run.gifFile->sizeAtOpen();
    ChunkReader reader(*run.gifFile, size, ReadDirection::forward);
    if (!hasGifSignature(reader)) {
      // After a count row the cursor comes down onto that file's old progress line; the
      // note replaces it whole, so no tail of it is left beside a short note.
      con.lineEnd();
      con.clearToEndOfRow();
      con.writeLine("NOTE: " + s.gifName + " is not a valid GIF file.");
      run.gifFile->close();
      continue;
    }
    findAllCommentsWith(run, reader);
    run.gifFile->close();
    reportCommentCount(run);
  }
  con.lineEnd();
  con.clearToEndOfRow();
  endRun(run);
}

}  // namespace gifscrib
