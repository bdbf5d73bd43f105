#include "machine/write_input.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <new>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/run_end.h"
#include "gif/format.h"
#include "machine/file_listing.h"
#include "machine/records.h"
#include "machine/rewrite.h"
#include "machine/write_apply.h"
#include "machine/write_layout.h"
#include "machine/write_listing.h"
#include "machine/write_plan.h"
#include "machine/write_sources.h"
#include "ops/backup.h"
#include "ops/gif_lock.h"
#include "ops/journal.h"
#include "ops/partial_file.h"
#include "platform/durable_files.h"
#include "platform/file_copy.h"
#include "platform/file_replace.h"
#include "platform/file_tree.h"
#include "platform/process.h"

namespace gifscrib {
namespace {

constexpr std::chrono::milliseconds kLockRetry(20);
constexpr int kMostReopens = 16;  // a file replaced again and again while it is waited for
constexpr std::int64_t kCopyPiece = std::int64_t{8} << 20;
constexpr int kMostBackups = 9;
// New files held to be made durable together and then put in place: at most so many, and
// once they hold so many bytes, the batch is placed.
constexpr std::size_t kMostHeld = 64;
constexpr std::int64_t kMostHeldBytes = std::int64_t{8} << 20;

bool changesFiles(MachineOptionId operation) {
  return operation != MachineOptionId::list && operation != MachineOptionId::extract;
}

// What a run end says, without the run-time error's number.
std::string failureOf(const RunEnd& end) {
  const std::string& report = end.report;
  const std::size_t colon = report.find(": ");
  return colon == std::string::npos ? report : report.substr(colon + 2);
}

// What a change did to a file, for its record.
struct Change {
  bool changed = false;
  std::int64_t sizeBefore = -1;
  std::int64_t sizeAfter = -1;
  std::vector<int> removed;
  std::vector<int> added;
};

nlohmann::ordered_json numbers(const std::vector<int>& list) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const int n : list) out.push_back(n);
  return out;
}

// The bytes of every comment a record of an earlier listing holds, in its order: from
// "text", or from "base64" where the data is not UTF-8. nullopt for a comment whose data
// the record left out.
std::optional<std::string> base64Decoded(const std::string& text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else if (c == '=') {
      break;
    } else {
      return std::nullopt;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// Copies the file to the next free NAME.BK1 .. NAME.BK9 beside it, whole or not at all.
void makeBackup(File& gif, const std::string& hostPath) {
  PartialFile copy;
  int number = 1;
  while (!copy.create(backupName(hostPath, number, NameForm::host), NameForm::host)) {
    if (++number > kMostBackups) {
      runtimeError(kAccessDenied, "back up " + hostPath, "NAME.BK1 to NAME.BK9 all exist");
    }
  }
  copyDataStretches(gif, copy.file(), gif.size(), kCopyPiece, [] {});
  copyFileAttributes(gif, copy.file());
  copy.place();
}

}  // namespace

struct WriteRun::State {
  explicit State(const MachineSettings& settings) : s(settings) {}

  const MachineSettings& s;
  std::optional<File> sourceFile;      // --add-file (a regular file), --copy-from
  std::vector<CommentSource> sources;  // --add, --add-file, --copy-from
  // --restore: the comments of each file of the records, by the file's name.
  std::unordered_map<std::string, std::vector<std::string>> restore;
  // --extract: standard output, or a new file under a temporary name until the end.
  bool toStandardOutput = false;
  std::optional<PartialFile> output;
  std::string outputPath;
  std::int64_t outputAt = 0;
  bool outputFailed = false;
  bool extractedOne = false;  // a separator goes before the next
  bool outputPermissionsSet = false;
  std::unordered_set<std::string> cleaned;  // directories whose leftovers are removed
  // The directories of the files replaced, synced once each at the end of the run: until
  // then a crash may still find an old file under its name, whole.
  std::set<std::string> laterSyncs;
  // The inputs whose records wait for new files held to be put in place, in input order:
  // each a record, with the old file (open and locked until its new one is in place) and
  // the new one where it was replaced.
  struct Held {
    InputRecord record;
    std::optional<File> gif;
    std::unique_ptr<PendingReplacement> pending;
    std::string name;
    std::int64_t size = -1;
  };
  std::vector<Held> waiting;
  std::size_t heldFiles = 0;
  std::int64_t heldBytes = 0;
  std::unique_ptr<PendingReplacement> justWritten;  // by writeFile, for writeInput to hold
  std::vector<InputRecord> ready;                   // complete records, in input order

  void placeHeld();
  InputRecord writeOne(const Input& input, std::optional<File>& gif);

  bool mayWrite() const { return changesFiles(s.operation) && !s.write.dryRun; }

  InputRecord record(const FileListing& listing, const Change& change, File* dataFile, bool asked);
  InputRecord errorRecord(const std::string& name, std::int64_t size, const std::string& why);
  std::optional<File> openAndLock(const Input& input, std::string& failure);
  InputRecord writeFile(const Input& input, File& gif);
  InputRecord extractFrom(File& gif, const FileListing& listing);
  std::vector<CommentSource> sourcesFor(const Input& input);
  void emit(std::string_view bytes, File& from);
};

InputRecord WriteRun::State::record(const FileListing& listing, const Change& change,
                                    File* dataFile, bool asked) {
  InputRecord out;
  const CommentData dataOf = [dataFile](const ListedComment& c) {
    if (c.data) return *c.data;
    return dataFile != nullptr ? readCommentData(*dataFile, c) : std::string();
  };
  const bool withText = !s.noText && dataFile != nullptr;
  // A listing that held too many comments finds them again in the file.
  CommentWalk comments;
  if (listing.commentsDropped && dataFile != nullptr) {
    comments = [dataFile, &listing](const CommentVisit& visit) {
      forEachComment(*dataFile, listing, visit);
    };
  }
  if (s.format == RecordFormat::csv) {
    appendCsvRows(listing, withText, dataOf, out.text, comments);
  } else {
    appendJsonRecord(listing, withText, dataOf, out.text, comments);
    // The change's fields after the listing's: the closing brace and line end taken off
    // and put back behind them.
    nlohmann::ordered_json fields;
    fields["changed"] = change.changed;
    fields["size_before"] = change.sizeBefore >= 0 ? nlohmann::ordered_json(change.sizeBefore)
                                                   : nlohmann::ordered_json(nullptr);
    fields["size_after"] = change.sizeAfter >= 0 ? nlohmann::ordered_json(change.sizeAfter)
                                                 : nlohmann::ordered_json(nullptr);
    fields["removed"] = numbers(change.removed);
    fields["added"] = numbers(change.added);
    const std::string extra = fields.dump();
    if (out.text.size() >= 2 && out.text.ends_with("}\n")) {
      out.text.resize(out.text.size() - 2);
      out.text += "," + extra.substr(1) + "\n";
    }
  }
  out.listed =
      asked && (listing.status == ListingStatus::ok || listing.status == ListingStatus::damaged);
  out.bytesRead = listing.size > 0 ? listing.size : 0;
  if (s.write.output == "-" && s.operation == MachineOptionId::extract) {
    // Standard output carries the comments' bytes and nothing else; a failure is said on
    // standard error.
    if (!out.listed) {
      writeStandardError(
          "gifscrib: " + listing.file + ": " +
          (listing.error.empty() ? std::string(statusName(listing.status)) : listing.error) + "\n");
    }
    out.text.clear();
  }
  return out;
}

InputRecord WriteRun::State::errorRecord(const std::string& name, std::int64_t size,
                                         const std::string& why) {
  Change change;
  change.sizeBefore = size;
  change.sizeAfter = size;
  return record(errorListing(name, size, why), change, nullptr, false);
}

std::optional<File> WriteRun::State::openAndLock(const Input& input, std::string& failure) {
  const FileLock kind = mayWrite() ? FileLock::exclusive : FileLock::shared;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(s.waitSeconds));
  for (int reopened = 0; reopened < kMostReopens; ++reopened) {
    std::optional<File> gif = mayWrite() ? File::openReadWrite(input.hostPath, NameForm::host)
                                         : File::openReadOnly(input.hostPath, NameForm::host);
    if (!gif) {
      const EntryKind entry = entryKindOf(input.hostPath, failure);
      if (entry == EntryKind::directory || entry == EntryKind::other) {
        failure = "not a regular file";
      } else if (entry == EntryKind::regular) {
        failure = mayWrite() && File::openReadOnly(input.hostPath, NameForm::host)
                      ? "cannot be opened for writing (read-only)"
                      : whyNotReadable(input.hostPath);
      }
      return std::nullopt;
    }
    // Through the gate, so that a run that waits to change the file is served before
    // readers that come after it.
    GifLockAttempt attempt(*gif, kind);
    while (!attempt.tryOnce()) {
      if (!waiting.empty()) {
        // This run may be what holds the file, its new one waiting to be put in place:
        // the batch is placed, and the name then leads to the new file.
        placeHeld();
        continue;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        failure = "in use";
        return std::nullopt;
      }
      std::this_thread::sleep_for(kLockRetry);
    }
    // A run that replaced the file while this one waited: the name leads to the new one.
    if (namesOpenFile(input.hostPath, *gif)) return gif;
  }
  failure = "replaced again and again while it was waited for";
  return std::nullopt;
}

std::vector<CommentSource> WriteRun::State::sourcesFor(const Input& input) {
  if (s.operation != MachineOptionId::restore) return sources;
  std::vector<CommentSource> out;
  const auto found = restore.find(input.name);
  if (found == restore.end()) return out;
  for (const std::string& data : found->second) out.push_back(CommentSource::ofBytes(data));
  return out;
}

InputRecord WriteRun::State::writeFile(const Input& input, File& gif) {
  const std::int64_t size = gif.sizeAtOpen();
  const FileListing before = readListing(gif, size, input.name, !s.noText);
  Change change;
  change.sizeBefore = size;
  change.sizeAfter = size;
  if (before.status == ListingStatus::notGif) return record(before, change, &gif, false);
  if (s.operation == MachineOptionId::extract) return extractFrom(gif, before);

  // A strip needs every block; the other writes take the layout from the listing, and
  // the changed file's listing from the plan, so a large file is read once.
  // (A listing that held too many comments to keep them is read again instead.)
  const bool strip = s.operation == MachineOptionId::strip || before.commentsDropped;
  const GifLayout layout = strip ? readLayout(gif, size) : layoutOfListing(gif, before);
  std::vector<CommentSource> adding;
  WritePlan plan;
  switch (s.operation) {
    case MachineOptionId::remove: plan = planRemoval(layout, s.write.selection); break;
    case MachineOptionId::strip: plan = planStrip(layout, s.write.stripKinds); break;
    case MachineOptionId::copyFrom:
    case MachineOptionId::restore: {
      const std::vector<CommentSource> wanted = sourcesFor(input);
      if (s.operation == MachineOptionId::restore && restore.find(input.name) == restore.end()) {
        FileListing refused = before;
        refused.status = ListingStatus::error;
        refused.error = "not changed: the records hold no record of this file";
        return record(refused, change, &gif, false);
      }
      const std::vector<bool> held = alreadyHeld(gif, layout, wanted);
      for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!held[i]) adding.push_back(wanted[i]);
      }
      [[fallthrough]];
    }
    default: {
      if (s.operation == MachineOptionId::add || s.operation == MachineOptionId::addFile) {
        adding = sources;
      }
      std::vector<const CommentSource*> pointers;
      for (const CommentSource& source : adding) pointers.push_back(&source);
      plan = planAddition(layout, std::move(pointers));
      break;
    }
  }
  if (!plan.refusal.empty()) {
    FileListing refused = before;
    refused.status = ListingStatus::error;
    refused.error = "not changed: " + plan.refusal;
    return record(refused, change, &gif, false);
  }
  change.removed = plan.removed;
  change.added = plan.added;
  change.sizeAfter = plan.sizeAfter();
  change.changed = plan.changes();
  if (!plan.changes()) return record(before, change, &gif, true);
  if (s.write.dryRun)
    return record(strip ? before : listingAfter(before, plan), change, &gif, true);
  if (s.write.backup) makeBackup(gif, input.hostPath);
  Applied applied = applyPlan(gif, input.hostPath, plan, &laterSyncs, true);
  File& now = applied.pending       ? applied.pending->file()
              : applied.replacement ? *applied.replacement
                                    : gif;
  const FileListing after =
      strip ? readListing(now, now.size(), input.name, !s.noText) : listingAfter(before, plan);
  change.sizeAfter = after.size;
  InputRecord out = record(after, change, &now, true);
  justWritten = std::move(applied.pending);
  return out;
}

void WriteRun::State::placeHeld() {
  std::vector<std::unique_ptr<PendingReplacement>> pending;
  for (Held& h : waiting) {
    if (h.pending) pending.push_back(std::move(h.pending));
  }
  std::vector<std::string> failures;
  std::vector<std::optional<File>> placed;
  if (!pending.empty()) placed = placeReplacements(pending, laterSyncs, failures);
  std::size_t next = 0;  // in placed
  for (Held& h : waiting) {
    if (h.gif) {
      const std::size_t i = next++;
      if (!placed[i]) {
        // Left as it was: the name still leads to the old file.
        h.record = errorRecord(h.name, h.size, failureOf(RunEnd{0, failures[i]}));
      }
    }
    ready.push_back(std::move(h.record));
  }
  waiting.clear();
  heldFiles = 0;
  heldBytes = 0;
}

void WriteRun::State::emit(std::string_view bytes, File& from) {
  if (bytes.empty() || outputFailed) return;
  if (toStandardOutput) {
    std::string failure;
    if (!writeStandardOutput(bytes, failure)) {
      outputFailed = true;
      writeStandardError("gifscrib: standard output: " + failure + "\n");
    }
    return;
  }
  File& out = output->file();
  if (!outputPermissionsSet) {
    // No wider than the first file the comments come from.
    copyFilePermissions(from, out);
    outputPermissionsSet = true;
  }
  out.writeAt(outputAt,
              std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  outputAt += static_cast<std::int64_t>(bytes.size());
}

InputRecord WriteRun::State::extractFrom(File& gif, const FileListing& listing) {
  Change change;
  change.sizeBefore = listing.size;
  change.sizeAfter = listing.size;
  const ChosenComments chosen =
      chooseComments(s.write.selection, static_cast<int>(listing.commentCount));
  if (chosen.missing != 0) {
    FileListing refused = listing;
    refused.status = ListingStatus::error;
    refused.error = "not extracted: there is no comment " + std::to_string(chosen.missing) +
                    " (the file holds " + std::to_string(listing.commentCount) + ")";
    return record(refused, change, &gif, false);
  }
  std::size_t next = 0;  // in chosen.numbers
  int n = 0;
  forEachComment(gif, listing, [&](const ListedComment& c) {
    ++n;
    if (next == chosen.numbers.size() || chosen.numbers[next] != n) return;
    ++next;
    if (extractedOne && s.write.separator) emit(*s.write.separator, gif);
    emit(c.data ? *c.data : readCommentData(gif, c), gif);
    extractedOne = true;
  });
  return record(listing, change, &gif, !outputFailed);
}

WriteRun::WriteRun(std::unique_ptr<State> state) : state_(std::move(state)) {}
WriteRun::~WriteRun() = default;

std::unique_ptr<WriteRun> WriteRun::prepare(const MachineSettings& s, std::string& failure) {
  auto state = std::make_unique<State>(s);
  const WriteSettings& w = s.write;
  try {
    switch (s.operation) {
      case MachineOptionId::add: state->sources.push_back(CommentSource::ofBytes(w.text)); break;
      case MachineOptionId::addFile: {
        if (w.source != "-") {
          state->sourceFile = File::openReadOnly(w.source, NameForm::host);
          if (!state->sourceFile) {
            failure = "--add-file " + w.source + ": " + whyNotReadable(w.source);
            return nullptr;
          }
          state->sources.push_back(
              CommentSource::ofFile(*state->sourceFile, state->sourceFile->size()));
          break;
        }
        [[fallthrough]];
      }
      case MachineOptionId::restore: {
        // The bytes of the named file (or standard input), read to their end.
        std::optional<InputStream> in =
            w.source == "-" ? InputStream::standardInput() : InputStream::open(w.source, failure);
        if (!in) {
          failure =
              std::string(s.operation == MachineOptionId::restore ? "--restore " : "--add-file ") +
              w.source + ": " + failure;
          return nullptr;
        }
        std::string bytes;
        std::array<std::uint8_t, 64 * 1024> piece{};
        for (;;) {
          const std::optional<std::size_t> n = in->read(piece, failure);
          if (!n) {
            failure = w.source + ": " + failure;
            return nullptr;
          }
          if (*n == 0) break;
          bytes.append(reinterpret_cast<const char*>(piece.data()), *n);
        }
        if (s.operation == MachineOptionId::addFile) {
          state->sources.push_back(CommentSource::ofBytes(std::move(bytes)));
          break;
        }
        // JSON Lines of an earlier listing: each record's comments by its file.
        std::size_t line = 0;
        for (std::size_t at = 0; at < bytes.size();) {
          std::size_t end = bytes.find('\n', at);
          if (end == std::string::npos) end = bytes.size();
          ++line;
          const std::string_view text(bytes.data() + at, end - at);
          at = end + 1;
          if (text.find_first_not_of(" \t\r") == std::string_view::npos) continue;
          const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
          if (!record.is_object() || !record.contains("file") || !record["file"].is_string()) {
            failure = "--restore " + w.source + ": line " + std::to_string(line) + " is no record";
            return nullptr;
          }
          const std::string file = record["file"].get<std::string>();
          if (state->restore.contains(file)) continue;  // the first record of a file counts
          std::vector<std::string>& comments = state->restore[file];
          if (!record.contains("comments") || !record["comments"].is_array()) continue;
          for (const nlohmann::json& c : record["comments"]) {
            if (c.contains("text") && c["text"].is_string()) {
              comments.push_back(c["text"].get<std::string>());
            } else if (c.contains("base64") && c["base64"].is_string()) {
              if (std::optional<std::string> data = base64Decoded(c["base64"].get<std::string>())) {
                comments.push_back(std::move(*data));
              }
            }
          }
        }
        break;
      }
      case MachineOptionId::copyFrom: {
        state->sourceFile = File::openReadOnly(w.source, NameForm::host);
        if (!state->sourceFile) {
          failure = "--copy-from " + w.source + ": " + whyNotReadable(w.source);
          return nullptr;
        }
        File& src = *state->sourceFile;
        std::array<std::uint8_t, kSignatureSize> head{};
        if (src.readAt(0, head) != head.size() || !isGifSignature(head)) {
          failure = "--copy-from " + w.source + ": not a GIF file";
          return nullptr;
        }
        const GifLayout layout = readLayout(src, src.size());
        for (const LaidComment& c : layout.comments) {
          state->sources.push_back(CommentSource::ofComment(src, c));
        }
        break;
      }
      case MachineOptionId::extract:
        if (*w.output == "-") {
          state->toStandardOutput = true;
        } else {
          state->outputPath = *w.output;
          state->output.emplace();
          if (!state->output->create(state->outputPath, NameForm::host)) {
            failure = "--output " + state->outputPath + ": exists (it is never replaced)";
            return nullptr;
          }
        }
        break;
      default: break;
    }
  } catch (const RunEnd& end) {
    failure = failureOf(end);
    return nullptr;
  } catch (const std::bad_alloc&) {
    failure = "out of memory";
    return nullptr;
  }
  return std::unique_ptr<WriteRun>(new WriteRun(std::move(state)));
}

void WriteRun::writeInput(const Input& input, std::vector<InputRecord>& ready) {
  State& st = *state_;
  std::optional<File> gif;
  InputRecord record = st.writeOne(input, gif);
  if (st.justWritten) {
    st.heldBytes += st.justWritten->size();
    ++st.heldFiles;
    const std::int64_t size = gif->sizeAtOpen();
    st.waiting.push_back(
        {std::move(record), std::move(gif), std::move(st.justWritten), input.name, size});
  } else if (!st.waiting.empty()) {
    st.waiting.push_back({std::move(record), std::nullopt, nullptr, input.name, -1});
  } else {
    st.ready.push_back(std::move(record));
  }
  if (st.heldFiles >= kMostHeld || st.heldBytes >= kMostHeldBytes) st.placeHeld();
  for (InputRecord& r : st.ready) ready.push_back(std::move(r));
  st.ready.clear();
}

void WriteRun::placeHeld(std::vector<InputRecord>& ready) {
  State& st = *state_;
  st.placeHeld();
  for (InputRecord& r : st.ready) ready.push_back(std::move(r));
  st.ready.clear();
}

InputRecord WriteRun::State::writeOne(const Input& input, std::optional<File>& gif) {
  State& st = *this;
  switch (input.kind) {
    case Input::Kind::failed: return st.errorRecord(input.name, -1, input.failure);
    case Input::Kind::standardInput:
      return st.errorRecord(input.name, -1, "standard input is read by --list only");
    case Input::Kind::file: break;
  }
  std::int64_t size = -1;
  try {
    std::string failure;
    gif = st.openAndLock(input, failure);
    if (!gif) return st.errorRecord(input.name, -1, failure);
    size = gif->sizeAtOpen();
    // A change a killed run left unfinished is undone first; a run that does not write
    // leaves it to the next one that does.
    if (st.mayWrite()) {
      // Once a run in each directory: a directory of many files is not read again for each.
      const std::string dir = hostDirectoryOf(finalPathOf(input.hostPath));
      if (st.cleaned.insert(dir).second) removeLeftoverTemporaries(dir);
    }
    switch (findLeftoverJournal(*gif)) {
      case LeftoverJournal::none: break;
      case LeftoverJournal::incomplete: removeHostName(journalPathFor(gif->hostPath())); break;
      case LeftoverJournal::complete:
        if (!st.mayWrite()) {
          return st.errorRecord(input.name, size,
                                "a change was interrupted; its journal is " +
                                    journalPathFor(gif->hostPath()) +
                                    " (the next run that changes the file undoes it)");
        }
        if (!playBackLeftoverJournal(*gif)) {
          return st.errorRecord(input.name, size, "an interrupted change could not be undone");
        }
        break;
    }
    return st.writeFile(input, *gif);
  } catch (const RunEnd& end) {
    // The change was undone (or never begun): the file keeps its old bytes.
    return st.errorRecord(input.name, size, failureOf(end));
  } catch (const std::bad_alloc&) {
    return st.errorRecord(input.name, size, "out of memory");
  }
}

bool WriteRun::finish(std::string& failure) {
  State& st = *state_;
  if (!syncDirectories(st.laterSyncs)) {
    failure = "a directory of a changed file could not be synced";
    return false;
  }
  if (!st.output) return !st.outputFailed;
  try {
    st.output->place();
  } catch (const RunEnd& end) {
    failure = "--output " + st.outputPath + ": " + failureOf(end);
    return false;
  }
  return true;
}

}  // namespace gifscrib
