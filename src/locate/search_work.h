// What the searches have done, counted so that tests can hold them to a bound per byte of
// the file: bytes read from files, bytes handed to the chain sweeps, size bytes followed
// there and candidates taken up. Totals over every search of every thread since the start
// of the program; each search adds its counts in a few large steps.
#pragma once
#include <cstdint>

namespace gifscrib {

struct SearchWork {
  std::int64_t bytesRead = 0;
  std::int64_t bytesSwept = 0;
  std::int64_t sizeBytes = 0;
  std::int64_t candidates = 0;
};

SearchWork searchWork();
void addSearchWork(const SearchWork& work);

}  // namespace gifscrib
