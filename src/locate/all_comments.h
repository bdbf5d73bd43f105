// The search that numbers the comments of the GIF file (the first ten), and the count
// sentences.
#pragma once
#include <string>
#include <string_view>

#include "locate/chunk_reader.h"
#include "locate/search_steps.h"
#include "run/comment_spot.h"
#include "run/run.h"

namespace gifscrib {

// Fills run.commentTable (up to ten comments), writing the search's header and progress
// line; ends the run on an abort key.
void findAllComments(Run& run);
// The same through a reader made for the GIF file, which may already hold its first
// bytes (the directory scan reads a small file at once, signature and all).
void findAllCommentsWith(Run& run, ChunkReader& reader);
// Searches the GIF file from offset 6 up in chunks, showing the progress, and appends
// every valid comment to run.commentTable in file order, stopping at the tenth. Ends the
// run when a key is waiting after the search.
void searchAllComments(Run& run);
void searchAllCommentsWith(Run& run, ChunkReader& reader);
// The same search apart from the screen (the directory scan's workers): fills table,
// cleared by the caller, with the first ten comments; see searchComments for the steps.
// False when the file holds nothing to search.
bool searchAllCommentsInto(ChunkReader& reader, CommentTable& table, ChunkSteps& steps);
// "<name> does not contain any comments." over the search's header line.
void reportNoComments(Run& run);
// "<name> contains ..." over the search's header line; in scan mode the name is padded
// and the line left open.
void reportCommentCount(Run& run);
// The file part of the GIF name without its last four characters, at most 8 characters.
std::string gifBaseName(std::string_view gifName, NameForm form = NameForm::dos);

}  // namespace gifscrib
