#include "machine/machine_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/run_end.h"
#include "machine/inputs.h"
#include "machine/list_input.h"
#include "machine/options.h"
#include "machine/progress.h"
#include "machine/records.h"
#include "machine/write_input.h"
#include "platform/cores.h"
#include "platform/file_tree.h"
#include "platform/process.h"
#include "platform/signals.h"

namespace gifscrib {
namespace {

// Inputs a worker may be ahead of the output, per worker, and how many it takes from the
// walk at once (so that the workers seldom meet at the walk's lock).
constexpr std::size_t kWindowPerWorker = 64;
constexpr std::size_t kInputsPerTake = 2;
// Records are written as soon as they are complete, those complete together at once, up
// to this many bytes a write.
constexpr std::size_t kMostPerWrite = 64 * 1024;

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
  // Nothing more is written: what went wrong goes to standard error.
  void fail(const std::string& what) {
    if (!failed_) writeStandardError("gifscrib: standard output: " + what + "\n");
    failed_ = true;
  }

 private:
  std::string pending_;
  bool failed_ = false;
};

// What the run does to one input, giving its record.
using Operation = std::function<InputRecord(const Input&)>;

// The error record of an input whose handling ended the run's work on it.
InputRecord failedRecord(const Input& input, const RunEnd& end, const MachineSettings& s) {
  Input failed = input;
  failed.kind = Input::Kind::failed;
  failed.failure = end.report;
  return listInput(failed, s);
}

// The listing of one input. A run end it lets through still becomes the input's error
// record.
Operation listingOf(const MachineSettings& s) {
  return [&s](const Input& input) {
    try {
      return listInput(input, s);
    } catch (const RunEnd& end) {
      return failedRecord(input, end, s);
    }
  };
}

struct Totals {
  bool allListed = true;
  std::int64_t files = 0;
  std::int64_t bytes = 0;
};

// The record's part in its scratch file, then the rest.
void addRecord(InputRecord& record, RecordOutput& out) {
  if (record.spilled) {
    std::vector<std::uint8_t> piece(kMostPerWrite);
    for (std::int64_t at = 0; at < record.spilledBytes;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(
          record.spilledBytes - at, static_cast<std::int64_t>(piece.size())));
      if (record.spilled->readAt(at, std::span(piece.data(), n)) != n) {
        out.fail("a long record's scratch file was cut short");
        break;
      }
      out.add(std::string(reinterpret_cast<const char*>(piece.data()), n));
      at += static_cast<std::int64_t>(n);
    }
    record.spilled.reset();
    removeScratchFile(record.spillPath);
  }
  out.add(record.text);
}

void take(InputRecord& record, RecordOutput& out, Totals& totals, Progress& progress) {
  addRecord(record, out);
  totals.allListed = totals.allListed && record.listed;
  ++totals.files;
  totals.bytes += record.bytesRead;
  progress.update(totals.files, totals.bytes);
}

void listOneByOne(InputWalk& inputs, const Operation& each, RecordOutput& out, Totals& totals,
                  Progress& progress) {
  while (std::optional<Input> input = inputs.next()) {
    InputRecord record = each(*input);
    take(record, out, totals, progress);
    out.flush();
  }
}

// A write run's inputs one at a time. The ending signals are held from an input until
// its record is out, so that a change made before a signal is acted on is reported (a
// script that retries does not add twice); a long change still stops early for one and is
// undone. Records of files whose new ones are held to be put in place together come out
// with the batch, which is placed at once when a signal is waiting.
void writeOneByOne(InputWalk& inputs, WriteRun& writes, const MachineSettings& s, RecordOutput& out,
                   Totals& totals, Progress& progress) {
  std::vector<InputRecord> ready;
  const auto takeReady = [&] {
    for (InputRecord& record : ready) take(record, out, totals, progress);
    ready.clear();
    out.flush();
  };
  while (std::optional<Input> input = inputs.next()) {
    SignalDeferral held;
    try {
      writes.writeInput(*input, ready);
    } catch (const RunEnd& end) {
      writes.placeHeld(ready);
      ready.push_back(failedRecord(*input, end, s));
    }
    if (terminationSignalPending()) writes.placeHeld(ready);
    takeReady();
  }
  // The new files still held hold the signals back; so does this, until their records
  // are out.
  SignalDeferral held;
  writes.placeHeld(ready);
  takeReady();
}

// Workers take the inputs from the walk themselves, one at a time and in order, and list
// them at most a window ahead of the output. The worker that completes the record the
// output waits for writes it, and every complete record behind it, so that no thread is
// woken for a record.
class ListingPool {
 public:
  ListingPool(const Operation& each, int workers, RecordOutput& out, Totals& totals,
              Progress& progress)
      : each_(each),
        workers_(workers),
        out_(out),
        totals_(totals),
        progress_(progress),
        slots_(kWindowPerWorker * static_cast<std::size_t>(workers)) {}
  ~ListingPool() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    roomWakes_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  ListingPool(const ListingPool&) = delete;
  ListingPool& operator=(const ListingPool&) = delete;

  // Lists every input of the walk; false when no worker could be started (nothing is
  // taken from the walk then).
  bool run(InputWalk& inputs) {
    inputs_ = &inputs;
    for (int i = 0; i < workers_; ++i) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // the host gives no more threads: those started do the work
      }
    }
    if (threads_.empty()) return false;
    std::unique_lock lock(mutex_);
    doneWakes_.wait(lock, [this] { return inputsEnded_ && written_ == taken_ && !writing_; });
    return true;
  }

 private:
  struct Slot {
    std::optional<InputRecord> record;
  };

  // Writes the records from the one the output waits for on while they are complete.
  // Called with the lock held by the worker that completed the awaited record.
  void writeReady(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    while (slots_[written_ % slots_.size()].record) {
      Slot& slot = slots_[written_ % slots_.size()];
      InputRecord record = std::move(*slot.record);
      slot.record.reset();
      ++written_;
      if (roomWaiters_ > 0) roomWakes_.notify_all();
      lock.unlock();
      take(record, out_, totals_, progress_);
      lock.lock();
      if (!slots_[written_ % slots_.size()].record) {
        // Flushed as soon as no further record is complete.
        lock.unlock();
        out_.flush();
        lock.lock();
      }
    }
    writing_ = false;
    if (inputsEnded_ && written_ == taken_) doneWakes_.notify_all();
  }

  void work() {
    std::vector<Input> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
      while (!closing_ && !inputsEnded_ && taken_ >= written_ + slots_.size()) {
        ++roomWaiters_;
        roomWakes_.wait(lock);
        --roomWaiters_;
      }
      if (closing_ || inputsEnded_) return;
      // A few inputs at once, never beyond the window.
      const std::size_t first = taken_;
      const std::size_t room = written_ + slots_.size() - taken_;
      batch.clear();
      while (batch.size() < std::min(room, kInputsPerTake)) {
        std::optional<Input> input = inputs_->next();
        if (!input) {
          inputsEnded_ = true;
          roomWakes_.notify_all();
          break;
        }
        batch.push_back(std::move(*input));
      }
      taken_ += batch.size();
      if (batch.empty()) {
        if (written_ == taken_ && !writing_) doneWakes_.notify_all();
        return;
      }
      lock.unlock();
      for (std::size_t i = 0; i < batch.size(); ++i) {
        InputRecord record = each_(batch[i]);
        lock.lock();
        slots_[(first + i) % slots_.size()].record = std::move(record);
        if (first + i == written_ && !writing_) writeReady(lock);
        lock.unlock();
      }
      lock.lock();
    }
  }

  const Operation& each_;
  int workers_;
  RecordOutput& out_;
  Totals& totals_;
  Progress& progress_;
  InputWalk* inputs_ = nullptr;
  std::vector<Slot> slots_;  // input i in slot i % size
  std::size_t taken_ = 0;    // inputs taken from the walk
  std::size_t written_ = 0;  // records written
  bool writing_ = false;     // a worker is writing records
  bool inputsEnded_ = false;
  bool closing_ = false;
  int roomWaiters_ = 0;
  std::mutex mutex_;
  std::condition_variable roomWakes_;
  std::condition_variable doneWakes_;
  std::vector<std::thread> threads_;
};

// The writes go one by one: a change holds the ending signals for the whole process, and
// an extraction's bytes leave in input order.
int workerCount(const MachineSettings& s) {
  if (s.operation != MachineOptionId::list) return 1;
  return s.jobs > 0 ? s.jobs : usableCores();
}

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
  std::unique_ptr<WriteRun> writes;
  if (s.operation != MachineOptionId::list) {
    // A write past the file-size limit fails (and is undone) rather than ending the run.
    ignoreFileSizeSignal();
    std::string failure;
    writes = WriteRun::prepare(s, failure);
    if (!writes) {
      writeStandardError("gifscrib: " + failure + "\n");
      return kBadUsage;
    }
  }
  RecordOutput out;
  const bool rawOutput = s.operation == MachineOptionId::extract && s.write.output == "-";
  if (s.format == RecordFormat::csv && !rawOutput) out.add(std::string(csvHeader()));
  Totals totals;
  Progress progress(!s.quiet);
  InputWalk inputs(s);
  const Operation each = listingOf(s);
  const int workers = workerCount(s);
  if (writes) {
    writeOneByOne(inputs, *writes, s, out, totals, progress);
  } else if (workers <= 1) {
    listOneByOne(inputs, each, out, totals, progress);
  } else {
    ListingPool pool(each, workers, out, totals, progress);
    if (!pool.run(inputs)) listOneByOne(inputs, each, out, totals, progress);
  }
  out.flush();
  progress.finish();
  if (writes) {
    std::string failure;
    if (!writes->finish(failure)) {
      if (!failure.empty()) writeStandardError("gifscrib: " + failure + "\n");
      totals.allListed = false;
    }
  }
  if (!inputs.listFailure().empty()) {
    writeStandardError("gifscrib: --files-from " + inputs.listFailure() + "\n");
    totals.allListed = false;
  }
  return totals.allListed && !out.failed() ? kAllListed : kSomeNotListed;
}

}  // namespace gifscrib
