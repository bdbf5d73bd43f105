// What a chunked search does between its chunks, apart from the search itself: on the
// screen, the progress line and the abort key; in a worker of the directory scan, telling
// the screen how far the search has come.
#pragma once
#include <cstdint>

namespace gifscrib {

class ChunkSteps {
 public:
  // The chunk first .. last of a file of fileSize bytes is about to be searched.
  virtual void begin(std::int64_t first, std::int64_t last, std::int64_t fileSize) = 0;
  // After a chunk that did not end the search: whether the search goes on.
  virtual bool goOn() = 0;

 protected:
  ~ChunkSteps() = default;
};

}  // namespace gifscrib
