/*
 * Turns the parsed switch settings into calls on the comment operations, in two passes that each
 * search first and act afterwards. One pass works on the single comment the backward search finds,
 * the other on the table the forward search fills. A pass that nothing in the settings asks for
 * returns without searching.
 */
#include "driver/dispatch.h"

#include "driver/switches.h"
#include "locate/all_comments.h"
#include "locate/directory_scan.h"
#include "locate/last_comment.h"
#include "ops/extract.h"
#include "ops/removal.h"
#include "run/run_end.h"
#include "viewer/views.h"

namespace gifscrib {

void runLastCommentOperations(Run& run) {
  const RunSettings& s = run.settings;
  if (!s.viewLast && !s.extractLast && !s.removeLast && !s.removeNoPrompt) return;
  findLastComment(run);
  if (run.lastComment.startOffset == 0) return;  // the search has said so
  if (s.viewLast) viewRequestedComments(run);
  if (s.extractLast) extractComment(run);
  if (s.removeLast || s.removeNoPrompt) removeComments(run);
}

void runAllCommentsOperations(Run& run) {
  const RunSettings& s = run.settings;
  if (s.scanAll) scanDirectory(run);
  // A GIF name alone carries no switch to serve, so the count is the whole answer and finish,
  // which throws, keeps the code below from running.
  if (run.argCount() == 1 && !s.gifName.empty()) {
    findAllComments(run);
    if (run.commentTable.commentsFound == 0) {
      reportNoComments(run);
    } else {
      reportCommentCount(run);
    }
    finish(run);
  }
  if (!s.viewAll && s.viewNumber == 0 && s.extractNumber == 0 && s.removeNumber == 0) return;
  findAllComments(run);
  const int commentsFound = run.commentTable.commentsFound;
  if (commentsFound == 0) {
    reportNoComments(run);
    return;
  }
  if (s.viewNumber > 0 || s.viewAll) viewRequestedComments(run);
  if (s.extractNumber > 0) {
    if (s.extractNumber > commentsFound) reportNumberTooHigh(run, commentsFound);
    extractComment(run);
  }
  if (s.removeNumber > 0) {
    if (s.removeNumber > commentsFound) reportNumberTooHigh(run, commentsFound);
    removeComments(run);
  }
}

}  // namespace gifscrib
