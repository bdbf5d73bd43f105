// The inputs of a machine run, one after another in input order: the paths given (a
// directory stands for its GIF files, in byte order of their names, and with recursion
// for those of its subdirectories, never through a link), then the names a list file
// holds, read as they are needed. Nothing holds more names than one directory's.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/options.h"
#include "platform/file_tree.h"

namespace gifscrib {

struct Input {
  enum class Kind { file, standardInput, failed } kind = Kind::file;
  std::string name;      // as given or as found: the record's file
  std::string hostPath;  // file: where to open it
  std::string failure;   // failed: why there is nothing to list
  bool listed = false;   // file: found in a directory listing as a regular file
};

class InputWalk {
 public:
  explicit InputWalk(const MachineSettings& settings);

  // The next input; nullopt after the last.
  std::optional<Input> next();
  // Why the list of names could not be read to its end (empty when it could).
  const std::string& listFailure() const { return listFailure_; }

 private:
  struct Level {
    std::string dir;  // as given or as found
    std::vector<TreeEntry> entries;
    std::size_t at = 0;
  };
  // The input a name stands for, given or read from the list; nullopt for a directory,
  // whose listing is then under way.
  std::optional<Input> fromName(const std::string& name);
  std::optional<Input> enterDirectory(const std::string& dir);
  std::optional<Input> nextInDirectories();
  std::optional<std::string> nextListedName();
  bool wanted(const TreeEntry& entry) const;

  const MachineSettings& settings_;
  std::size_t nextPath_ = 0;
  std::vector<Level> levels_;
  std::optional<InputStream> list_;
  bool listOpened_ = false;
  bool listEnded_ = false;
  std::string listBuffer_;
  std::size_t listAt_ = 0;
  std::string listFailure_;
};

}  // namespace gifscrib
