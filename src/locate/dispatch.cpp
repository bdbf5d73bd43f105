#include "locate/dispatch.h"

namespace gifscrib {

void runLastCommentOperations(Run&) {}
void runAllCommentsOperations(Run&) {}

}  // namespace gifscrib
