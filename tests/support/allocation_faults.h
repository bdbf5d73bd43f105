// A test hook on the allocations the test binary makes with operator new: once armed, the
// k-th allocation made while a change to a file is open (or made by one thread) throws
// std::bad_alloc, as when memory runs out in the middle of that change (or that step).
#pragma once

namespace gifscrib::test {

// k = 1 fails the next allocation inside a change; 0 disarms.
void armAllocationFault(int k);
// Allocations inside changes since the last arming.
int allocationsInChangesSeen();
// The same for every allocation this thread makes, inside a change or not: k = 1 fails
// its next one; 0 disarms. Other threads' allocations are not counted.
void armThreadAllocationFault(int k);
int threadAllocationsSeen();

// Called by operator new; true when this allocation is to fail.
bool allocationFaultDue();

}  // namespace gifscrib::test
