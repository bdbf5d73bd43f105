// Test hooks. On every operation that changes a file (write, cut, flush, close): the k-th
// such operation after arming fails as a full disk would. And a count of the changes to
// files that are open (begun, not yet complete or undone), for a test that makes the
// allocations inside a change fail.
#pragma once

namespace gifscrib {

// k = 1 fails the next changing operation; 0 disarms.
void armFileFault(int k);
// Changing operations seen since the last arming (or since start).
int fileChangesSeen();
// Called by File before each changing operation; true when it is to fail.
bool fileFaultDue();

// Called as the owner of a change begins and ends.
void noteChangeOpened();
void noteChangeClosed();
// True while a change is open.
bool changeOpen();

}  // namespace gifscrib
