// A file the run creates and is still writing. It is written under a temporary name in
// the directory it is to appear in (durable_files.h) and given its own name only once it
// is complete and synced, never over an entry that exists; unless it is placed, it is
// removed when the run ends, however it ends. So an extraction or a backup appears whole
// or not at all, and what a run killed outright leaves (a temporary file, no partial file
// under the final name) is removed by the next run in that directory. Signals are held
// back from before the file is created until it is placed or removed.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ops/change_in_progress.h"
#include "platform/file.h"

namespace gifscrib {

class PartialFile : private ChangeInProgress {
 public:
  PartialFile() = default;
  ~PartialFile();  // closes and removes the temporary file unless it was placed

  // Begins the file that is to appear under the name as written: false when an entry of
  // that name exists (ignoring case, as DOS names are). Leftover temporary files in its
  // directory are removed first. Any other failure ends the run. Once.
  bool create(std::string_view name, NameForm form = NameForm::dos);
  File& file() { return *file_; }
  // The file is complete: it is synced and given its name, then closed. An entry of that
  // name that appeared meanwhile ends the run with access denied and is left alone.
  void place();

 private:
  std::optional<File> file_;
  std::string name_;       // as written, for messages
  std::string finalPath_;  // the host path it is to have
  bool placed_ = false;
};

}  // namespace gifscrib
