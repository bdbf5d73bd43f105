#include "locate/all_comments.h"

namespace gifscrib {

void findAllComments(Run& run) { run.commentTable = {}; }
void reportNoComments(Run&) {}
void reportCommentCount(Run&) {}
std::string gifBaseName(std::string_view gifName) { return std::string(gifName); }

}  // namespace gifscrib
