#include "machine/machine_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "base/run_end.h"
#include "machine/inputs.h"
#include "machine/list_input.h"
#include "machine/options.h"
#include "machine/progress.h"
#include "machine/records.h"
#include "platform/cores.h"
#include "platform/process.h"

namespace gifscrib {
namespace {

// Inputs a worker may be ahead of the output, per worker.
constexpr std::size_t kWindowPerWorker = 4;
// Records are written as soon as they are complete, those complete together at once, up
// to this many bytes a write.
constexpr std::size_t kMostPerWrite = 256 * 1024;

// Standard output, written record by record; after a failure nothing more is written.
class RecordOutput {
 public:
  void add(const std::string& text) {
    pending_.append(text);
    if (pending_.size() >= kMostPerWrite) flush();
  }
  void flush() {
    if (pending_.empty() || failed_) {
      pending_.clear();
      return;
    }
    std::string failure;
    if (!writeStandardOutput(pending_, failure)) {
      failed_ = true;
      writeStandardError("gifscrib: standard output: " + failure + "\n");
    }
    pending_.clear();
  }
  bool failed() const { return failed_; }

 private:
  std::string pending_;
  bool failed_ = false;
};

// What the run does to one input, giving its record.
using Operation = std::function<InputRecord(const Input&)>;

// The operation the settings name. A run end it lets through still becomes the input's
// error record.
Operation operationOf(const MachineSettings& s) {
  // --list; an operation that writes is chosen here by s.operation.
  const Operation each = [&s](const Input& input) { return listInput(input, s); };
  return [&s, each](const Input& input) {
    try {
      return each(input);
    } catch (const RunEnd& end) {
      Input failed = input;
      failed.kind = Input::Kind::failed;
      failed.failure = end.report;
      return listInput(failed, s);
    }
  };
}

struct Totals {
  bool allListed = true;
  std::int64_t files = 0;
  std::int64_t bytes = 0;
};

void take(const InputRecord& record, RecordOutput& out, Totals& totals, Progress& progress) {
  out.add(record.text);
  totals.allListed = totals.allListed && record.listed;
  ++totals.files;
  totals.bytes += record.bytesRead;
  progress.update(totals.files, totals.bytes);
}

void listOneByOne(InputWalk& inputs, const Operation& each, RecordOutput& out, Totals& totals,
                  Progress& progress) {
  while (std::optional<Input> input = inputs.next()) {
    take(each(*input), out, totals, progress);
    out.flush();
  }
}

// Workers list the inputs a window ahead of the output; this thread takes the inputs
// from the walk and writes the records in input order.
class ListingPool {
 public:
  ListingPool(const Operation& each, int workers)
      : each_(each), slots_(kWindowPerWorker * static_cast<std::size_t>(workers)) {
    for (int i = 0; i < workers; ++i) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // the host gives no more threads: those started do the work
      }
    }
  }
  ~ListingPool() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    workersWake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  ListingPool(const ListingPool&) = delete;
  ListingPool& operator=(const ListingPool&) = delete;

  bool running() const { return !threads_.empty(); }

  void run(InputWalk& inputs, RecordOutput& out, Totals& totals, Progress& progress) {
    std::size_t given = 0;    // inputs handed to the workers
    std::size_t written = 0;  // records written
    bool inputsEnded = false;
    std::unique_lock lock(mutex_);
    for (;;) {
      // Hands out inputs while the window has room. The walk reads directories and the
      // list of names, so the lock is not held meanwhile.
      while (!inputsEnded && given - written < slots_.size()) {
        lock.unlock();
        std::optional<Input> input = inputs.next();
        lock.lock();
        if (!input) {
          inputsEnded = true;
          break;
        }
        Slot& slot = slots_[given % slots_.size()];
        slot.record.reset();
        queue_.push_back({given, std::move(*input)});
        ++given;
        workersWake_.notify_one();
      }
      // Writes every record that is complete, in order.
      bool wrote = false;
      while (written < given && slots_[written % slots_.size()].record) {
        InputRecord record = std::move(*slots_[written % slots_.size()].record);
        slots_[written % slots_.size()].record.reset();
        ++written;
        lock.unlock();
        take(record, out, totals, progress);
        lock.lock();
        wrote = true;
      }
      if (wrote) {
        lock.unlock();
        out.flush();
        lock.lock();
        continue;
      }
      if (inputsEnded && written == given) return;
      outputWakes_.wait_for(lock, Progress::kInterval);
      lock.unlock();
      progress.update(totals.files, totals.bytes);
      lock.lock();
    }
  }

 private:
  struct Job {
    std::size_t index;
    Input input;
  };
  struct Slot {
    std::optional<InputRecord> record;
  };

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      workersWake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;
      Job job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      InputRecord record = each_(job.input);
      lock.lock();
      slots_[job.index % slots_.size()].record = std::move(record);
      outputWakes_.notify_one();
    }
  }

  const Operation& each_;
  std::vector<Slot> slots_;  // input i in slot i % size
  std::deque<Job> queue_;
  std::mutex mutex_;
  std::condition_variable workersWake_;
  std::condition_variable outputWakes_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

int workerCount(const MachineSettings& s) { return s.jobs > 0 ? s.jobs : usableCores(); }

}  // namespace

int runMachine(const std::vector<std::string>& words) {
  const MachineParse parse = parseMachineWords(words);
  if (parse.outcome == MachineParse::Outcome::help) {
    std::string failure;
    return writeStandardOutput(parse.text, failure) ? kAllListed : kSomeNotListed;
  }
  if (parse.outcome == MachineParse::Outcome::badUsage) {
    writeStandardError("gifscrib: " + parse.text + "\n");
    return kBadUsage;
  }
  const MachineSettings& s = parse.settings;
  const bool stdinListed = std::find(s.paths.begin(), s.paths.end(), "-") != s.paths.end();
  if (stdinListed && s.filesFrom == "-") {
    writeStandardError(
        "gifscrib: standard input cannot hold both a GIF (-) and the names of "
        "--files-from -\n");
    return kBadUsage;
  }
  if (s.paths.empty() && !s.filesFrom) {
    writeStandardError("gifscrib: no input given (files, directories, - or --files-from)\n");
    return kBadUsage;
  }
  RecordOutput out;
  if (s.format == RecordFormat::csv) out.add(std::string(csvHeader()));
  Totals totals;
  Progress progress(!s.quiet);
  InputWalk inputs(s);
  const Operation each = operationOf(s);
  const int workers = workerCount(s);
  if (workers <= 1) {
    listOneByOne(inputs, each, out, totals, progress);
  } else {
    ListingPool pool(each, workers);
    if (pool.running()) {
      pool.run(inputs, out, totals, progress);
    } else {
      listOneByOne(inputs, each, out, totals, progress);
    }
  }
  out.flush();
  progress.finish();
  if (!inputs.listFailure().empty()) {
    writeStandardError("gifscrib: --files-from " + inputs.listFailure() + "\n");
    totals.allListed = false;
  }
  return totals.allListed && !out.failed() ? kAllListed : kSomeNotListed;
}

}  // namespace gifscrib
