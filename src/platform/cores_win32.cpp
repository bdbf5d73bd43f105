#include "platform/cores.h"

#include <windows.h>

#include <bit>

namespace gifscrib {

int usableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return std::popcount(static_cast<unsigned long long>(process));
  }
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

// Windows reserves a thread's stack as the program's header says and commits it as it is
// used; there is no limit on the address space to fit under.
void useThreadStacksOf(std::size_t /*bytes*/) {}

}  // namespace gifscrib
