/*
 * Replaces the test binary's global operator new and delete with malloc and free, and makes one
 * chosen allocation fail. The operator new forms go through allocate, which asks
 * allocationFaultDue before touching malloc. That function keeps two independent counts: one
 * shared by the process, which advances only while changeOpen() holds, and one private to each
 * thread.
 */
#include "support/allocation_faults.h"

#include <cstdlib>
#include <new>

#include "platform/fault_injection.h"

namespace gifscrib::test {
namespace {
int armedAt = 0;
int seen = 0;
thread_local int threadArmedAt = 0;
thread_local int threadSeen = 0;
}  // namespace

void armAllocationFault(int k) {
  armedAt = k;
  seen = 0;
}

int allocationsInChangesSeen() { return seen; }

void armThreadAllocationFault(int k) {
  threadArmedAt = k;
  threadSeen = 0;
}

int threadAllocationsSeen() { return threadSeen; }

// A count runs on past the armed number, so each arming fails one allocation: armed with 3, the
// third is due and the fourth is not. One failed by the thread's count does not reach the shared
// count.
bool allocationFaultDue() {
  if (threadArmedAt != 0 && ++threadSeen == threadArmedAt) return true;
  if (armedAt == 0 || !changeOpen()) return false;
  return ++seen == armedAt;
}

}  // namespace gifscrib::test

// The replaceable global allocation functions of the test binary, every unaligned form,
// all on malloc and free (so a sanitizer's own forms never meet these).
namespace {

void* allocate(std::size_t size) {
  if (gifscrib::test::allocationFaultDue()) throw std::bad_alloc();
  // malloc(0) may return null, which would be taken here for memory running out.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
