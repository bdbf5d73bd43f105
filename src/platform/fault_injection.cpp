#include "platform/fault_injection.h"

#include <atomic>

namespace gifscrib {
namespace {
// Atomic: the workers of the directory scan close the files they searched.
std::atomic<int> armedAt = 0;
std::atomic<int> seen = 0;
int openChanges = 0;
}  // namespace

void armFileFault(int k) {
  armedAt = k;
  seen = 0;
}

int fileChangesSeen() { return seen; }

bool fileFaultDue() {
  const int now = ++seen;
  const int armed = armedAt.load();
  return armed > 0 && now == armed;
}

void noteChangeOpened() { ++openChanges; }
void noteChangeClosed() { --openChanges; }
bool changeOpen() { return openChanges > 0; }

}  // namespace gifscrib
