// How many processor cores this process may run on.
#pragma once
#include <cstddef>

namespace gifscrib {

// The cores the process's affinity mask allows (what taskset or a container grants),
// at least 1.
int usableCores();

// Threads started from now on get stacks of `bytes` rather than the host's default (8 MiB
// of address space each on Linux), so that a pool of them fits under a limit on the
// process's address space. Where the host has no such setting, nothing changes.
void useThreadStacksOf(std::size_t bytes);

}  // namespace gifscrib
