#include "locate/last_comment.h"

namespace gifscrib {

void findLastComment(Run& run) { run.lastComment = {}; }

}  // namespace gifscrib
