/*
 * Keeps four process-wide atomic totals that searches on any thread add to, and copies them out on
 * request.
 */
#include "locate/search_work.h"

#include <atomic>

namespace gifscrib {
namespace {

std::atomic<std::int64_t> bytesRead{0};
std::atomic<std::int64_t> bytesSwept{0};
std::atomic<std::int64_t> sizeBytes{0};
std::atomic<std::int64_t> candidates{0};

}  // namespace

SearchWork searchWork() {
  // Four separate loads: a copy taken while a search adds its counts may hold only some of them.
  return SearchWork{bytesRead.load(), bytesSwept.load(), sizeBytes.load(), candidates.load()};
}

void addSearchWork(const SearchWork& work) {
  bytesRead.fetch_add(work.bytesRead, std::memory_order_relaxed);
  bytesSwept.fetch_add(work.bytesSwept, std::memory_order_relaxed);
  sizeBytes.fetch_add(work.sizeBytes, std::memory_order_relaxed);
  candidates.fetch_add(work.candidates, std::memory_order_relaxed);
}

}  // namespace gifscrib
