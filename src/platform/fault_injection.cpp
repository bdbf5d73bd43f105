#include "platform/fault_injection.h"

namespace gifscrib {
namespace {
int armedAt = 0;
int seen = 0;
int openChanges = 0;
}  // namespace

void armFileFault(int k) {
  armedAt = k;
  seen = 0;
}

int fileChangesSeen() { return seen; }

bool fileFaultDue() {
  ++seen;
  return armedAt > 0 && seen == armedAt;
}

void noteChangeOpened() { ++openChanges; }
void noteChangeClosed() { --openChanges; }
bool changeOpen() { return openChanges > 0; }

}  // namespace gifscrib
