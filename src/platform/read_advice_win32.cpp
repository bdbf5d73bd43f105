#include "platform/read_advice.h"

namespace gifscrib {

// Windows reads ahead on its own once a file is read in order; there is nothing to tell it
// about an open handle.
void adviseSequentialReading(const File&) {}

}  // namespace gifscrib
