/*
 * Turns comments already located in the GIF into numbered store lines and shows them.
 * viewRequestedComments sets the inline threshold first, then runs the requested views in the
 * order last, numbered, all. The views share the one store in run.viewer, so each refills it
 * before writing its header lines and loading the comment text below them. presentLines then
 * decides by the line count and the kind of console whether the store is listed or paged. The last
 * and numbered views skip the store for a blank comment and write one sentence straight to the
 * console.
 */
#include "viewer/views.h"

#include <algorithm>
#include <string>

#include "run/run_end.h"
#include "screen/console_text.h"
#include "viewer/line_store.h"
#include "viewer/viewer_screen.h"

namespace gifscrib {
namespace {

// One store line written as a row of its own at the cursor, so the listing looks the same
// on a screen of any width: on 80 columns exactly the 80 columns of the line.
void listLine(Run& run, const ViewerLine& line) {
  Console& con = run.console;
  // Trailing blanks go first, so a short line does not wrap on a narrow screen: 20 characters
  // padded to 80 cells take one row of 40 columns, not two.
  std::vector<Cell> cells = storeCells(line);
  while (!cells.empty() && cells.back().isBlank()) cells.pop_back();
  for (std::size_t start = 0; start < cells.size();) {
    const int room = con.columns() - con.cursorColumn() + 1;
    std::size_t count = std::min(cells.size() - start, static_cast<std::size_t>(room));
    // Taken before count can shrink for a two-column character. Such a row still counts as full
    // although its last column stays empty, so the line end below is not missed.
    const bool fillsRow = static_cast<int>(count) == room;
    // A two-column character is not split between rows: it begins the next one.
    const bool cutsGlyph = start + count < cells.size() && cells[start + count].glyph == kWideTail;
    if (cutsGlyph) --count;
    // Cut to the row, so that nothing here scrolls; the console's own line end does.
    con.placeGlyphs(con.cursorColumn(), con.cursorRow(),
                    std::span<const Cell>(cells).subspan(start, count));
    start += count;
    if (cutsGlyph) con.clearToEndOfRow();
    if (fillsRow) {
      con.lineEnd();
      // A line that stops exactly at the right edge already has its line end. Without this return,
      // 80 filled cells on 80 columns would be followed by an empty row.
      if (start == cells.size()) return;
    }
  }
  con.clearToEndOfRow();
  con.lineEnd();
}

}  // namespace

void viewRequestedComments(Run& run) {
  const RunSettings& s = run.settings;
  // Must be set before any view runs, since presentLines compares against it. A screen of 25 rows
  // gives 25 / 2 + 1 = 13, so 12 store lines are still listed and 13 are not.
  run.viewer.inlineThreshold = run.console.rows() / 2 + 1;
  if (s.viewLast) viewLastComment(run);
  if (s.viewNumber > 0) viewNumberedComment(run);
  if (run.commentTable.commentsFound > 0 && s.viewAll) viewAllComments(run);
}

void viewLastComment(Run& run) {
  ViewerRecords& v = run.viewer;
  const CommentSpot& spot = run.lastComment;
  const std::string& name = run.settings.gifName;
  if (run.settings.markPositions) v.lastMarkText = "(@" + std::to_string(spot.startOffset) + ") ";
  if (spot.blank) {
    clearPreviousRow(run);
    writeTextLine(run.console,
                  "The Last Comment " + v.lastMarkText + "in " + name + " is completely blank.");
    return;
  }
  fillStore(run);
  setStoreLine(run, 1, "The Last Comment " + v.lastMarkText + "in " + name + " reads:");
  loadCommentLines(run, spot.startOffset, 3);
  presentLines(run);
}

void viewNumberedComment(Run& run) {
  ViewerRecords& v = run.viewer;
  const RunSettings& s = run.settings;
  const CommentTable& table = run.commentTable;
  const int n = s.viewNumber;
  const std::string number = std::to_string(n);
  if (n > table.commentsFound) reportNumberTooHigh(run, table.commentsFound);
  // The table is indexed by comment number, counting from 1. The check above has to end the run,
  // because a larger n would index past the comments found.
  const CommentSpot& spot = table.spots[static_cast<std::size_t>(n)];
  const bool isLast = n == table.commentsFound;
  const std::string at = std::to_string(spot.startOffset);
  if (spot.blank) {
    clearPreviousRow(run);
    if (s.markPositions) {
      v.numberMarkText = isLast ? " (the Last Comment, @" + at + ")" : " (@" + at + ")";
    }
    run.console.writeLine("Comment #" + number + v.numberMarkText + " is completely blank.");
    return;
  }
  fillStore(run);
  // The mark for the last comment ends in a blank and the other mark does not, which is why one
  // header continues with "in " and the other with " in ".
  if (isLast) {
    v.numberMarkText =
        s.markPositions ? " (the Last Comment, @" + at + ") " : " (the Last Comment) ";
    setStoreLine(run, 1, "COMMENT #" + number + v.numberMarkText + "in " + s.gifName + " reads:");
  } else {
    if (s.markPositions) v.numberMarkText = " (@" + at + ")";
    setStoreLine(run, 1, "COMMENT #" + number + v.numberMarkText + " in " + s.gifName + " reads:");
  }
  loadCommentLines(run, spot.startOffset, 3);
  presentLines(run);
}

void viewAllComments(Run& run) {
  ViewerRecords& v = run.viewer;
  const RunSettings& s = run.settings;
  const CommentTable& table = run.commentTable;
  const int found = table.commentsFound;
  fillStore(run);
  v.viewerLineCount = 0;
  int textStartLine = 0;
  if (found == 1) {
    const CommentSpot& only = table.spots[1];
    if (s.markPositions) v.allMarkText = "(@" + std::to_string(only.startOffset) + ") ";
    if (only.blank) {
      setStoreLine(
          run, 1,
          "The single comment " + v.allMarkText + "in " + s.gifName + " is completely blank.");
      textStartLine = 2;
    } else {
      setStoreLine(run, 1, s.gifName + " contains this Comment " + v.allMarkText + "only:");
      textStartLine = 3;
    }
  } else {
    std::string count;
    if (found > 9) {
      v.countWord = "more than nine";
      setStoreLine(run, 2, "(Comments #1 through #9 only, are displayed)");
      textStartLine = 6;
    } else {
      count = std::to_string(found);
      textStartLine = 5;
    }
    setStoreLine(run, 1, s.gifName + " contains " + v.countWord + count + " comments:");
  }
  for (int j = 1; j <= std::min(found, 9) && textStartLine < viewerLineLimit; ++j) {
    const CommentSpot& spot = table.spots[static_cast<std::size_t>(j)];
    if (found > 1) {
      if (s.markPositions) v.allMarkText = " (@" + std::to_string(spot.startOffset) + ")";
      const std::string ending = spot.blank ? " is completely blank." : " reads:";
      setStoreLine(run, textStartLine - 2,
                   "COMMENT #" + std::to_string(j) + v.allMarkText + ending);
    }
    // A blank comment is loaded too: it trims away.
    textStartLine = loadCommentLines(run, spot.startOffset, textStartLine) + 5;
  }
  presentLines(run);
}

void presentLines(Run& run) {
  ViewerRecords& v = run.viewer;
  if (v.viewerLineCount < v.inlineThreshold) {
    clearPreviousRow(run);
    for (int line = 1; line <= v.viewerLineCount; ++line) listLine(run, v.lines[line]);
    return;
  }
  completeForViewing(run, run.console.rows());
  clearPreviousRow(run);
  // The setting picks the plural, not the number of comments, so a single comment shown under /va
  // also ends with "comments".
  const char* completed =
      run.settings.viewAll ? "Completed viewing comments." : "Completed viewing comment.";
  if (run.console.isTranscript()) {
    // Nobody can page through a transcript: the whole text is listed, as a pager whose
    // output is not a terminal writes it out.
    for (int line = 1; line <= v.viewerLineCount; ++line) listLine(run, v.lines[line]);
    run.console.writeLine(completed);
    return;
  }
  run.console.writeLine(completed);
  runViewer(run);
}

}  // namespace gifscrib
