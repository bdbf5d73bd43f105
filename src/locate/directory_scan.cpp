#include "locate/directory_scan.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

#include "gif/format.h"
#include "locate/all_comments.h"
#include "locate/chunk_reader.h"
#include "locate/scan_workers.h"
#include "locate/search_screen.h"
#include "ops/gif_lock.h"
#include "ops/journal.h"
#include "platform/cores.h"
#include "platform/directory.h"
#include "platform/dos_path.h"
#include "run/run_end.h"
#include "screen/console_text.h"

namespace gifscrib {
namespace {

constexpr int kMostWorkers = 16;
constexpr std::int64_t kFirstSearchOffset = kSignatureSize;  // every search's first chunk

// gifName for a listed file. Beside a host path the file's name is shown as the host
// stores it.
void nameFile(RunSettings& s, const FoundFile& found) {
  s.gifNameForm = s.scanDirForm;
  s.gifName =
      s.scanDir + (s.scanDirForm == NameForm::host ? found.hostName : upperDos(found.hostName));
}

// After a count row the cursor comes down onto that file's old progress line; the note
// replaces it whole, so no tail of it is left beside a short note.
void writeFileNote(Run& run, std::string_view what) {
  Console& con = run.console;
  con.lineEnd();
  con.clearToEndOfRow();
  writeTextLine(con, "NOTE: " + run.settings.gifName + std::string(what));
}

void writeNotAGifNote(Run& run) { writeFileNote(run, " is not a valid GIF file."); }

// A file a killed run left part-changed is not counted: its count could be of neither the
// old file nor the new one. The next run that may change it undoes the change.
bool noteInterruptedChange(Run& run, const std::string& hostPath) {
  if (findLeftoverJournalOf(hostPath) != LeftoverJournal::complete) return false;
  writeFileNote(run, " is not counted: an interrupted change waits in its journal.");
  return true;
}

// The host path of a listed file.
std::string listedPath(const Run& run, const FoundFile& found) {
  const std::string& dir = run.scanHostDir;
  if (dir.empty()) return found.hostName;
  const char last = dir.back();
  return last == '/' || last == '\\' ? dir + found.hostName : dir + '/' + found.hostName;
}

// A file the user may not read is passed over with a note of its own.
void writeUnreadableNote(Run& run) { writeFileNote(run, " cannot be read (no permission)."); }

[[noreturn]] void endScan(Run& run) {
  run.console.lineEnd();
  run.console.clearToEndOfRow();
  endRun(run);
}

// The file open as run.gifFile, on this thread: its note, or its search and count row.
void scanOpenFile(Run& run) {
  // Each file is shared with other readers while it is counted, and waited for while a
  // run changes it; the lock goes when the file is closed.
  waitForGifLock(run, *run.gifFile, FileLock::shared);
  if (noteInterruptedChange(run, run.gifFile->hostPath())) {
    run.gifFile->close();
    return;
  }
  ChunkReader reader(*run.gifFile, run.gifFile->sizeAtOpen());
  if (!hasGifSignature(reader)) {
    writeNotAGifNote(run);
    run.gifFile->close();
    return;
  }
  findAllCommentsWith(run, reader);
  run.gifFile->close();
  reportCommentCount(run);
}

// One file after another on this thread.
[[noreturn]] void scanOneByOne(Run& run, const ListedDirectory& listed) {
  for (const FoundFile& found : listed.files()) {
    nameFile(run.settings, found);
    bool gone = false;
    run.gifFile = listed.openForReading(found, &gone);
    if (!run.gifFile) {
      // A file deleted since the listing is passed over, as a dangling link is.
      if (!gone) writeUnreadableNote(run);
      continue;
    }
    scanOpenFile(run);
  }
  endScan(run);
}

[[noreturn]] void rethrowFailure(const ScanResult& r) { std::rethrow_exception(r.failure); }

// Shows the search of file `index` that the workers run (or have run) as the search
// shows itself on this thread: a progress line per chunk as the search passes it, and
// the abort check after every chunk the search went on after. The chunks are those of
// every comment search: 10240 bytes from offset 6 up.
void showSearch(Run& run, ScanWorkers& workers, std::size_t index) {
  ScreenSteps steps(run);
  const std::int64_t fileSize = workers.result(index).fileSize;
  for (std::int64_t chunk = 0;; ++chunk) {
    const bool wentOn = workers.wentOnAfter(index, chunk + 1);
    const std::int64_t first = kFirstSearchOffset + chunk * kChunkSize;
    steps.begin(first, std::min(first + kChunkSize - 1, fileSize - 1), fileSize);
    if (!wentOn) break;
    if (!steps.goOn()) {
      // No worker goes on with a file the screen will not reach; this one's search ends
      // after its chunk, and is waited for, so that its result stays as it is.
      workers.stop();
      workers.wentOnAfter(index, std::numeric_limits<std::int64_t>::max());
      return;
    }
  }
  const ScanResult& r = workers.result(index);
  if (r.failedAt == FailedAt::searching) rethrowFailure(r);
}

// The files searched by a pool of workers ahead of the screen, which shows every file
// in the order of the listing exactly as a scan on this thread does.
[[noreturn]] void scanWithWorkers(Run& run, const ListedDirectory& listed, int workerCount) {
  ScanWorkers workers(listed, workerCount);
  if (workers.running() == 0) scanOneByOne(run, listed);
  const std::vector<FoundFile>& files = listed.files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    nameFile(run.settings, files[i]);
    // Either the search is under way (so the file is a GIF file), or it has ended.
    const bool underWay = workers.wentOnAfter(i, 1);
    ScanResult& r = workers.result(i);
    if (!underWay && r.failedAt == FailedAt::opening) rethrowFailure(r);
    if (!underWay && r.gone) {
      workers.release(i);
      continue;
    }
    if (!underWay && r.unreadable) {
      writeUnreadableNote(run);
      workers.release(i);
      continue;
    }
    if (!underWay && r.lockedOut) {
      // Another run holds the file: waited for here, and searched on this thread.
      run.gifFile = std::move(r.lockedOut);
      scanOpenFile(run);
      workers.release(i);
      continue;
    }
    if (!underWay && !r.gif) {
      writeNotAGifNote(run);
      if (r.failedAt == FailedAt::closing) rethrowFailure(r);
      workers.release(i);
      continue;
    }
    if (r.gif && noteInterruptedChange(run, listedPath(run, files[i]))) {
      // Its search is let run to its end, unseen.
      workers.wentOnAfter(i, std::numeric_limits<std::int64_t>::max());
      workers.release(i);
      continue;
    }
    writeSearchHeader(run, "all comments");
    run.commentTable = {};
    if (underWay || r.searched) {
      showSearch(run, workers, i);
      endSearch(run);
    }
    if (r.failedAt == FailedAt::closing) rethrowFailure(r);
    run.commentTable = r.table;
    reportCommentCount(run);
    workers.release(i);
  }
  endScan(run);
}

}  // namespace

int scanWorkerCount() { return std::min(usableCores(), kMostWorkers); }

void scanDirectory(Run& run) { scanDirectory(run, scanWorkerCount()); }

void scanDirectory(Run& run, int workers) {
  Console& con = run.console;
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
  workers = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 0)), files.size()));
  if (workers <= 1) scanOneByOne(run, listed);
  scanWithWorkers(run, listed, workers);
}

}  // namespace gifscrib
