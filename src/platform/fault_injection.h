// A test hook on every operation that changes a file (write, cut, flush, close): the
// k-th such operation after arming fails as a full disk would.
#pragma once

namespace gifscrib {

// k = 1 fails the next changing operation; 0 disarms.
void armFileFault(int k);
// Changing operations seen since the last arming (or since start).
int fileChangesSeen();
// Called by File before each changing operation; true when it is to fail.
bool fileFaultDue();

}  // namespace gifscrib
