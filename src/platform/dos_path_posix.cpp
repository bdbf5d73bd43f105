/*
 * Turns DOS names into host paths on a file system that distinguishes case. hostPathFor strips the
 * drive, splits the rest at backslashes and builds the path from left to right, asking
 * findEntryIgnoringCase for the real spelling of each component. Every lookup reads a directory,
 * so the result reflects the disk at that moment and, for relative names, the current working
 * directory.
 */
#include "platform/dos_path.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

namespace gifscrib {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// "NOTES." and "NOTES.." without their final dots; a name of dots only is left empty.
std::string_view withoutTrailingDots(std::string_view part) {
  const std::size_t last = part.find_last_not_of('.');
  // "NOTES.." has its last other character at 4, so five characters are kept. "NOTES" has no dots
  // to drop and also comes back empty, which tells the caller that no second lookup is needed.
  if (last == std::string_view::npos || last + 1 == part.size()) return {};
  return part.substr(0, last + 1);
}

}  // namespace

std::optional<std::string> findEntryIgnoringCase(const std::string& hostDir,
                                                 std::string_view name) {
  DIR* dir = opendir(hostDir.empty() ? "." : hostDir.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (entryName == name) {
      best = std::string(entryName);
      break;
    }
    // Keeping the smallest match makes the result independent of the order in which readdir
    // delivers entries: of "Notes" and "notes", "Notes" wins for "NOTES".
    if (equalIgnoringCase(entryName, name) && (!best || entryName < *best)) {
      best = std::string(entryName);
    }
  }
  closedir(dir);
  return best;
}

std::optional<std::string> hostPathFor(std::string_view dosName) {
  if (dosName.empty()) return std::nullopt;
  if (dosName.find('/') != std::string_view::npos || dosName.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = dosName;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (rest[0] != 'C' && rest[0] != 'c') return std::nullopt;
    rest.remove_prefix(2);
  }
  std::string path;
  if (!rest.empty() && rest.front() == '\\') {
    path.assign(1, '/');  // not = "/": GCC 12 warns falsely there under sanitizers
    rest.remove_prefix(1);
  }
  // "C:" alone becomes "." and "C:\" becomes "/".
  if (rest.empty()) return path.empty() ? std::string(".") : path;

  // Split at backslashes; a trailing backslash keeps the path a directory path.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = rest.find('\\', start);
    parts.push_back(rest.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part.empty()) {
      // Only an empty last part leaves a trace: "PICS\" ends in "/", while the doubled backslash
      // in "PICS\\A.GIF" is dropped.
      if (i + 1 == parts.size() && !path.empty() && path.back() != '/') path += '/';
      continue;
    }
    std::string component(part);
    if (part != "." && part != "..") {
      // The lookup runs in the path built so far, whose components already have their host
      // spelling: once "PICS" is found as "Pics", A.GIF is searched for in "Pics".
      const std::string dir = path.empty() ? std::string(".") : path;
      if (auto found = findEntryIgnoringCase(dir, part)) {
        component = *found;
      } else if (const std::string_view bare = withoutTrailingDots(part); !bare.empty()) {
        // DOS ignores the dot of an empty extension: "NOTES." is the file NOTES.
        component = std::string(bare);
        if (auto foundBare = findEntryIgnoringCase(dir, bare)) component = *foundBare;
      }
    }
    if (!path.empty() && path.back() != '/') path += '/';
    path += component;
  }
  return path;
}

}  // namespace gifscrib
