// A test hook on the allocations the test binary makes with operator new: once armed, the
// k-th allocation made while a change to a file is open throws std::bad_alloc, as when
// memory runs out in the middle of that change.
#pragma once

namespace gifscrib::test {

// k = 1 fails the next allocation inside a change; 0 disarms.
void armAllocationFault(int k);
// Allocations inside changes since the last arming.
int allocationsInChangesSeen();
// Called by operator new; true when this allocation is to fail.
bool allocationFaultDue();

}  // namespace gifscrib::test
