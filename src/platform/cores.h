// How many processor cores this process may run on.
#pragma once

namespace gifscrib {

// The cores the process's affinity mask allows (what taskset or a container grants),
// at least 1.
int usableCores();

}  // namespace gifscrib
