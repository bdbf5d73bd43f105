/*
 * Counts the processors the scheduler allows this process and sets the default stack size of later
 * threads.
 */
#include "platform/cores.h"

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace gifscrib {

int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  // A mask larger than cpu_set_t holds (over 1024 processors), or no answer.
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

void useThreadStacksOf(std::size_t bytes) {
  pthread_attr_t attr;
  if (pthread_getattr_default_np(&attr) != 0) return;
  // A size the host refuses leaves attr as it was read, so writing it back changes nothing.
  pthread_attr_setstacksize(&attr, bytes);
  pthread_setattr_default_np(&attr);
  pthread_attr_destroy(&attr);
}

}  // namespace gifscrib
