#include "driver/main_sequence.h"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

#include "driver/arguments.h"
#include "driver/credits.h"
#include "driver/dispatch.h"
#include "driver/scan_argument.h"
#include "driver/switches.h"
#include "driver/usage.h"
#include "ops/backup.h"
#include "ops/cleanup.h"
#include "ops/embed.h"
#include "ops/gif_lock.h"
#include "platform/process.h"
#include "run/run_end.h"

namespace gifscrib {

int runGifscrib(Console& console, const std::vector<std::string>& hostArgs) {
  return runGifscrib(console, readCommandWords(hostArgs));
}

namespace {

constexpr std::size_t kReportSize = 160;

// The report of a run that an exception other than its own end stopped, built without
// allocating: memory may have run out.
int unforeseenEnd(int code, const char* what, const char* detail, char (&report)[kReportSize]) {
  std::snprintf(report, sizeof report, "Runtime error %d: %s (%s)", code, what, detail);
  return code;
}

}  // namespace

int runGifscrib(Console& console, const CommandLine& line) {
  int exitCode = 0;
  std::string report;
  char fixedReport[kReportSize] = {};
  // Every exception is caught here, so each one unwinds through the run context: files are
  // closed, unfinished changes undone and partial files removed on every way out.
  try {
    Run run(console, line.args, line.hostPaths);
    runMainSequence(run);
  } catch (RunEnd& end) {
    exitCode = end.exitCode;
    report = std::move(end.report);
  } catch (const std::bad_alloc&) {
    exitCode = unforeseenEnd(kHeapOverflow, "allocate memory", "heap overflow", fixedReport);
  } catch (const std::length_error&) {  // a request larger than memory can hold
    exitCode = unforeseenEnd(kHeapOverflow, "allocate memory", "heap overflow", fixedReport);
  } catch (const std::exception& e) {
    exitCode = unforeseenEnd(kUnforeseenError, "unforeseen error", e.what(), fixedReport);
  } catch (...) {
    exitCode = unforeseenEnd(kUnforeseenError, "unforeseen error", "unknown", fixedReport);
  }
  // The run context is gone by now: its files are closed and unfinished changes undone.
  const std::string_view shown = report.empty() ? std::string_view(fixedReport) : report;
  if (!shown.empty()) {
    if (console.cursorColumn() != 1) console.lineEnd();
    console.writeLine(shown);
  }
  console.present();
  return exitCode;
}

void readCommandLine(Run& run) {
  if (run.argCount() == 0) {
    run.programName = deriveProgramName(programPath());
    showUsage(run);
  }
  if (run.argCount() == 1) {
    const std::string& only = run.arg(1);
    if (only == "*mzk*") showHiddenCredit(run);
    if (only == "?" || only == "/?" || only == "--help" || only == "-h") {
      run.programName = deriveProgramName(programPath());
      showUsage(run);
    }
  }
  detectScanMode(run);
  if (run.settings.scanAll) return;
  collectQuotedText(run);
  findGifFile(run);
  findTextFile(run);
  parseSwitches(run);
}

void runMainSequence(Run& run) {
  RunSettings& s = run.settings;
  readCommandLine(run);
  if (s.scanAll) runAllCommentsOperations(run);  // the scan ends the run
  // A run that changes nothing reads the file only, so a file the user may not write can
  // still be counted, viewed and extracted.
  if (runMayChangeGif(s)) openGifFileForChange(run);
  // Held from here to the end of the run, when the GIF file is closed.
  lockGifFile(run);

  if (s.backup) makeBackup(run);

  if ((run.argCount() == 1 && !s.gifName.empty()) || s.viewSwitches > 0 || s.extractSwitches > 0 ||
      s.removeSwitches > 0) {
    if (s.removeLast || s.removeNoPrompt) {
      runAllCommentsOperations(run);
      runLastCommentOperations(run);
    } else {
      runLastCommentOperations(run);
      runAllCommentsOperations(run);
      if (s.removeNumber == run.commentTable.commentsFound) {
        // A numbered removal that named the last comment is handed over to one more
        // last-comment pass, which removes it without viewing or extracting it again.
        s.viewLast = 0;
        s.extractLast = 0;
        s.removeNumber = 0;
        runLastCommentOperations(run);
      }
    }
  }

  runCleanupAndStamp(run);
  if (s.embedding()) embedComment(run);
  finish(run);
}

}  // namespace gifscrib
