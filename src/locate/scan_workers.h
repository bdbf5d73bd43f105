// The searches of a directory scan, run ahead of the screen by a small pool of worker
// threads: a worker opens a listed file, tests its signature, searches it for comments
// and closes it, publishing after every chunk how far it has come, so that the screen can
// show each file's search in the order of the files as if it ran there.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/directory.h"
#include "platform/file.h"
#include "run/comment_spot.h"

namespace gifscrib {

class ChunkBuffer;
class ChunkReader;

// Whether the file begins with a GIF signature. The first read of the reader takes the
// whole of a small file, so the search that follows reads nothing more.
bool hasGifSignature(ChunkReader& reader);

// Where a worker's search of one file failed.
enum class FailedAt {
  nowhere,
  opening,    // opening the file or reading its signature: nothing is shown for it
  searching,  // during the last chunk begun, after its progress line
  closing,    // after the note or the search, before the count row
};

// The end of one file's search.
struct ScanResult {
  bool unreadable = false;    // the user may not read the file: it was not opened
  bool gone = false;          // deleted (or replaced) since it was listed: passed over
  bool gif = false;           // the file begins with a GIF signature
  bool searched = false;      // it holds bytes to search beyond the signature
  std::int64_t fileSize = 0;  // set before the search's first chunk is counted
  CommentTable table;
  FailedAt failedAt = FailedAt::nowhere;
  std::exception_ptr failure;  // what ended the search there (a run end), rethrown by the screen
  // The file as opened, when another run holds a lock that keeps readers out: the screen
  // waits for it, saying so, and searches it itself.
  std::optional<File> lockedOut;
};

// Every file of the listing is searched once, in order of the listing as far as the
// workers go; each file's result is held until the screen releases it, and no worker
// runs more than a window of files ahead of the screen. Taken by one screen thread.
class ScanWorkers {
 public:
  // Starts up to workerCount threads (at least one is tried), with the ending signals
  // blocked in them. Out of memory or threads, fewer start, or none. The listing must
  // outlive the workers.
  ScanWorkers(const ListedDirectory& listed, int workerCount);
  // Stops the workers after the chunk each is searching and waits for them.
  ~ScanWorkers();
  ScanWorkers(const ScanWorkers&) = delete;
  ScanWorkers& operator=(const ScanWorkers&) = delete;

  // How many threads started; with none, the files are never searched.
  int running() const { return static_cast<int>(threads_.size()); }
  // Waits until the search of file `index` has gone on after its first `chunks` chunks
  // (true), or has ended before that (false; its result is then ready).
  bool wentOnAfter(std::size_t index, std::int64_t chunks);
  // The result of a file whose search has ended.
  ScanResult& result(std::size_t index);
  // The screen is done with the file: its place may take a file further on. Files are
  // released in order.
  void release(std::size_t index);
  // Stops every worker after its current chunk; no file is taken after this.
  void stop();

 private:
  struct Slot {
    std::atomic<std::int64_t> wentOn{0};  // chunks after which the search went on
    std::atomic<bool> ended{false};
    std::atomic<std::int64_t> awaited{0};  // the screen sleeps until wentOn reaches it (0: awake)
    ScanResult result;                     // written by the worker before ended
  };
  class WorkerSteps;

  void work();
  bool take(std::size_t& index);
  bool hasRoom(std::size_t index) const { return index < released_.load() + slots_.size(); }
  void search(std::size_t index, ChunkBuffer& buffer);
  void wakeScreenFor(Slot& slot, std::int64_t reached);
  Slot& slot(std::size_t index) { return slots_[index % slots_.size()]; }

  const ListedDirectory& listed_;
  std::vector<Slot> slots_;  // the window: file i in slot i % size
  std::mutex mutex_;
  std::condition_variable screenWakes_;
  std::condition_variable workersWake_;
  std::atomic<bool> stopped_{false};
  // Apart, so that the workers taking files and the screen releasing them do not share a
  // cache line.
  alignas(64) std::atomic<std::size_t> next_{0};      // the next file to take
  alignas(64) std::atomic<std::size_t> released_{0};  // files the screen is done with
  std::atomic<int> waitingWorkers_{0};                // workers asleep until the window has room
  std::vector<std::thread> threads_;
};

}  // namespace gifscrib
