/*
 * Produces a run's inputs one at a time from three sources: directories under way, the paths
 * given, and the names of a list. next drains the directory stack before it takes another name, so
 * a directory's files come out where its name stood. A name or directory that cannot be read
 * becomes a failed input, and the walk goes on after it. The settings are held by reference and
 * must outlive the walk.
 */
#include "machine/inputs.h"

#include <array>
#include <span>

namespace gifscrib {
namespace {

bool endsWithGif(const std::string& name) {
  // Four characters suffice, so a file named just ".gif" passes; "A.GIF" does too, as ASCII
  // capitals are lowered first.
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& ch : tail) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return tail == ".gif";
}

Input failed(std::string name, std::string failure) {
  Input input;
  input.kind = Input::Kind::failed;
  input.name = std::move(name);
  input.failure = std::move(failure);
  return input;
}

}  // namespace

InputWalk::InputWalk(const MachineSettings& settings) : settings_(settings) {}

bool InputWalk::wanted(const TreeEntry& entry) const {
  // Leaving out linked directories keeps a link to a parent from making the descent endless.
  if (entry.kind == EntryKind::directory) return settings_.recursive && !entry.link;
  return entry.kind == EntryKind::regular && (settings_.allFiles || endsWithGif(entry.name));
}

std::optional<Input> InputWalk::enterDirectory(const std::string& dir) {
  Level level;
  level.dir = dir;
  std::string failure;
  // On failure no level is pushed, so the enclosing directory resumes at its next entry.
  if (!readTreeEntries(dir, level.entries, failure)) return failed(dir, failure);
  std::erase_if(level.entries, [this](const TreeEntry& e) { return !wanted(e); });
  levels_.push_back(std::move(level));
  return std::nullopt;
}

std::optional<Input> InputWalk::nextInDirectories() {
  while (!levels_.empty()) {
    Level& level = levels_.back();
    if (level.at == level.entries.size()) {
      levels_.pop_back();
      continue;
    }
    // The index moves on before any descent, so the level continues behind the subdirectory once
    // that is popped.
    const TreeEntry& entry = level.entries[level.at++];
    std::string path = joinHostPath(level.dir, entry.name);
    if (entry.kind == EntryKind::directory) {
      // Invalidates level: entered after the name is taken.
      if (std::optional<Input> failure = enterDirectory(path)) return failure;
      continue;
    }
    Input input;
    input.name = path;
    input.hostPath = std::move(path);
    // A link is not marked as listed, which makes listInput open it the way it opens a name given.
    input.listed = !entry.link;
    return input;
  }
  return std::nullopt;
}

std::optional<Input> InputWalk::fromName(const std::string& name) {
  if (name == "-") {
    Input input;
    input.kind = Input::Kind::standardInput;
    input.name = settings_.stdinName;
    return input;
  }
  std::string failure;
  switch (entryKindOf(name, failure)) {
    case EntryKind::missing: return failed(name, failure);
    // A directory named outright is entered even without recursion, which governs only the entries
    // found inside. Success gives nullopt, and next then loops to draw from the new level.
    case EntryKind::directory: return enterDirectory(name);
    case EntryKind::other: return failed(name, "not a regular file");
    case EntryKind::regular: break;
  }
  Input input;
  input.name = name;
  input.hostPath = name;
  return input;
}

std::optional<std::string> InputWalk::nextListedName() {
  if (!settings_.filesFrom || listEnded_) return std::nullopt;
  if (!listOpened_) {
    listOpened_ = true;
    if (*settings_.filesFrom == "-") {
      list_.emplace(InputStream::standardInput());
    } else {
      std::string failure;
      std::optional<InputStream> named = InputStream::open(*settings_.filesFrom, failure);
      if (named) list_.emplace(std::move(*named));
      if (!list_) {
        listEnded_ = true;
        listFailure_ = *settings_.filesFrom + ": " + failure;
        return std::nullopt;
      }
    }
  }
  const char separator = settings_.nulSeparated ? '\0' : '\n';
  for (;;) {
    const std::size_t end = listBuffer_.find(separator, listAt_);
    if (end != std::string::npos) {
      std::string name = listBuffer_.substr(listAt_, end - listAt_);
      listAt_ = end + 1;
      // Doubled separators and blank lines yield no input.
      if (name.empty()) continue;
      return name;
    }
    // Only the unfinished name is carried over: after "a.gif\nb.g" the buffer keeps "b.g", and a
    // next piece "if\n" completes it.
    listBuffer_.erase(0, listAt_);
    listAt_ = 0;
    std::array<std::uint8_t, 64 * 1024> piece{};
    std::string failure;
    const std::optional<std::size_t> n = list_->read(piece, failure);
    if (!n || *n == 0) {
      listEnded_ = true;
      if (!n) listFailure_ = *settings_.filesFrom + ": " + failure;
      // A last name without its separator still counts.
      std::string name = std::move(listBuffer_);
      // A moved-from string has unspecified content, so it is emptied explicitly.
      listBuffer_.clear();
      if (name.empty()) return std::nullopt;
      return name;
    }
    listBuffer_.append(reinterpret_cast<const char*>(piece.data()), *n);
  }
}

std::optional<Input> InputWalk::next() {
  for (;;) {
    if (std::optional<Input> input = nextInDirectories()) return input;
    if (nextPath_ < settings_.paths.size()) {
      if (std::optional<Input> input = fromName(settings_.paths[nextPath_++])) return input;
      continue;
    }
    std::optional<std::string> name = nextListedName();
    if (!name) return std::nullopt;
    if (std::optional<Input> input = fromName(*name)) return input;
  }
}

}  // namespace gifscrib
