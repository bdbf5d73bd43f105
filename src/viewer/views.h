// The three comment views (/v, /v[n], /va): header lines, the comment text, and the
// choice between an inline listing and the full-screen viewer.
#pragma once
#include "run/run.h"

namespace gifscrib {

// The view the switches ask for, once the searches have filled lastComment or the
// comment table. A number above the comments found ends the run with its problem line.
void viewRequestedComments(Run& run);

void viewLastComment(Run& run);      // /v
void viewNumberedComment(Run& run);  // /v[n]
void viewAllComments(Run& run);      // /va, the first nine comments

// Shows the store: listed under the search's messages when it has fewer lines than
// viewer.inlineThreshold, otherwise in the full-screen viewer after the line
// "Completed viewing comment(s).", which the user sees on leaving it. On a console that
// is a transcript the store is always listed, followed by that line.
void presentLines(Run& run);

}  // namespace gifscrib
