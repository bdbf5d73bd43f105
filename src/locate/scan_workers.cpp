#include "locate/scan_workers.h"

#include <algorithm>
#include <limits>
#include <new>
#include <span>
#include <system_error>

#include "gif/format.h"
#include "locate/all_comments.h"
#include "locate/chunk_reader.h"
#include "ops/gif_lock.h"
#include "platform/cores.h"
#include "platform/signals.h"

namespace gifscrib {
namespace {

constexpr std::size_t kWorkerStack = std::size_t{1} << 20;

// A screen that has caught up with a search sleeps until this many more chunks are
// searched (or the search ends), not one wake-up per chunk.
constexpr std::int64_t kChunksPerWake = 32;
// Files a worker may run ahead of the screen, per worker.
constexpr std::size_t kWindowPerWorker = 64;

}  // namespace

bool hasGifSignature(ChunkReader& reader) {
  return reader.fileSize() >= kSignatureSize && isGifSignature(reader.bytes(0, kSignatureSize - 1));
}

// A worker's steps: after every chunk the count goes up for the screen to see, and the
// search goes on until the workers are stopped.
class ScanWorkers::WorkerSteps final : public ChunkSteps {
 public:
  WorkerSteps(ScanWorkers& workers, Slot& slot) : workers_(workers), slot_(slot) {}
  void begin(std::int64_t, std::int64_t, std::int64_t) override {}
  bool goOn() override {
    const std::int64_t reached = slot_.wentOn.load(std::memory_order_relaxed) + 1;
    slot_.wentOn.store(reached);
    workers_.wakeScreenFor(slot_, reached);
    return !workers_.stopped_.load(std::memory_order_relaxed);
  }

 private:
  ScanWorkers& workers_;
  Slot& slot_;
};

ScanWorkers::ScanWorkers(const ListedDirectory& listed, int workerCount) : listed_(listed) {
  const int wanted = std::max(1, workerCount);
  // Short of memory or threads at the start, the pool runs with those that started, or
  // with none: the screen then searches every file itself.
  try {
    std::vector<Slot>(std::max<std::size_t>(2, kWindowPerWorker * static_cast<std::size_t>(wanted)))
        .swap(slots_);
    threads_.reserve(static_cast<std::size_t>(wanted));
  } catch (const std::bad_alloc&) {
    return;
  }
  // A worker's search needs little stack: small stacks keep the pool within a limit on
  // the address space (ulimit -v), which the host's default of 8 MiB a thread would eat.
  useThreadStacksOf(kWorkerStack);
  // The workers never take an ending signal: the screen's thread acts on it.
  startWithEndingSignalsBlocked([&] {
    for (int i = 0; i < wanted; ++i) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
  });
}

ScanWorkers::~ScanWorkers() {
  stop();
  for (std::thread& t : threads_) t.join();
}

void ScanWorkers::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_.store(true);
  }
  workersWake_.notify_all();
}

// The screen and the workers each say what they wait for before they look at what the
// other has published, and publish before they look at what the other waits for
// (sequentially consistent atomics): one of the two always sees the other, so no
// wake-up is lost. The mutex is taken only to sleep and to wake a sleeper.

bool ScanWorkers::wentOnAfter(std::size_t index, std::int64_t chunks) {
  Slot& s = slot(index);
  if (s.wentOn.load(std::memory_order_acquire) >= chunks || s.ended.load()) {
    return s.wentOn.load(std::memory_order_acquire) >= chunks;
  }
  std::unique_lock lock(mutex_);
  // Workers held back by a full window take their next files meanwhile.
  if (waitingWorkers_.load() > 0) workersWake_.notify_all();
  const std::int64_t target = chunks > std::numeric_limits<std::int64_t>::max() - kChunksPerWake
                                  ? chunks
                                  : chunks + kChunksPerWake - 1;
  s.awaited.store(target);
  while (s.wentOn.load() < target && !s.ended.load()) screenWakes_.wait(lock);
  s.awaited.store(0);
  return s.wentOn.load() >= chunks;
}

ScanResult& ScanWorkers::result(std::size_t index) { return slot(index).result; }

void ScanWorkers::release(std::size_t index) {
  Slot& s = slot(index);
  s.wentOn.store(0);
  s.ended.store(false);
  released_.store(index + 1);
  // Waiting workers are woken when half the window is free again, not for every file.
  if (waitingWorkers_.load() > 0 && index + 1 + slots_.size() - next_.load() >= slots_.size() / 2) {
    { std::lock_guard lock(mutex_); }
    workersWake_.notify_all();
  }
}

void ScanWorkers::wakeScreenFor(Slot& slot, std::int64_t reached) {
  const std::int64_t awaited = slot.awaited.load();
  if (awaited != 0 && reached >= awaited) {
    { std::lock_guard lock(mutex_); }  // the screen is asleep, or has not yet looked
    screenWakes_.notify_one();
  }
}

bool ScanWorkers::take(std::size_t& index) {
  const std::size_t count = listed_.files().size();
  for (;;) {
    if (stopped_.load(std::memory_order_relaxed)) return false;
    std::size_t next = next_.load();
    if (next >= count) return false;
    if (hasRoom(next)) {
      if (next_.compare_exchange_weak(next, next + 1)) {
        index = next;
        return true;
      }
      continue;
    }
    std::unique_lock lock(mutex_);
    ++waitingWorkers_;
    while (!stopped_.load() && next_.load() < count && !hasRoom(next_.load())) {
      workersWake_.wait(lock);
    }
    --waitingWorkers_;
  }
}

void ScanWorkers::work() {
  ChunkBuffer buffer;  // one for every file this worker searches
  std::size_t index = 0;
  while (take(index)) search(index, buffer);
}

void ScanWorkers::search(std::size_t index, ChunkBuffer& buffer) {
  Slot& s = slot(index);
  ScanResult& r = s.result;
  r = {};  // here rather than on the screen's thread, which has enough to do
  FailedAt stage = FailedAt::opening;
  // What the search throws (a run-time error as a run end, or running out of memory) is
  // carried to the screen, which throws it again where the search would have on one
  // thread.
  try {
    bool gone = false;
    std::optional<File> opened = listed_.openForReading(listed_.files()[index], &gone);
    if (!opened) {
      r.gone = gone;
      r.unreadable = !gone;
      s.ended.store(true);
      wakeScreenFor(s, std::numeric_limits<std::int64_t>::max());
      return;
    }
    File& gif = *opened;
    // Shared with other readers while it is searched, as on the screen's thread.
    if (!GifLockAttempt(gif, FileLock::shared).tryOnce()) {
      r.lockedOut = std::move(gif);
      s.ended.store(true);
      wakeScreenFor(s, std::numeric_limits<std::int64_t>::max());
      return;
    }
    r.fileSize = gif.sizeAtOpen();
    ChunkReader reader(gif, r.fileSize, &buffer);
    r.gif = hasGifSignature(reader);
    if (r.gif) {
      stage = FailedAt::searching;
      WorkerSteps steps(*this, s);
      r.searched = searchAllCommentsInto(reader, r.table, steps);
    }
    stage = FailedAt::closing;
    gif.close();
  } catch (...) {
    r.failedAt = stage;
    r.failure = std::current_exception();
  }
  s.ended.store(true);
  wakeScreenFor(s, std::numeric_limits<std::int64_t>::max());
}

}  // namespace gifscrib
