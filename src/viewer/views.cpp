#include "viewer/views.h"

namespace gifscrib {

void viewRequestedComments(Run&) {}

}  // namespace gifscrib
