// The forward search that numbers the comments of the GIF file, and the count sentences.
#pragma once
#include <string>
#include <string_view>

#include "run.h"

namespace gifscrib {

// Fills run.commentTable (up to ten comments), writing the search's header and progress
// line; ends the run on an abort key.
void findAllComments(Run& run);
// Searches the GIF file from offset 6 up in chunks, showing the progress, and appends
// every valid comment to run.commentTable in file order, stopping at the tenth. Ends the
// run when a key is waiting after the search.
void scanForward(Run& run);
// "<name> does not contain any comments." over the search's header line.
void reportNoComments(Run& run);
// "<name> contains ..." over the search's header line; in scan mode the name is padded
// and the line left open.
void reportCommentCount(Run& run);
// The file part of the GIF name without its last four characters, at most 8 characters.
std::string gifBaseName(std::string_view gifName);

}  // namespace gifscrib
