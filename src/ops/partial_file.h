// A file the run creates and is still writing: unless it is kept once complete, it is
// removed when the run ends, however it ends, so an extraction or a backup that fails or
// is stopped by a signal leaves no part of a file. Signals are held back from before the
// file is created until it is kept or removed.
#pragma once
#include <optional>
#include <string_view>

#include "ops/change_in_progress.h"
#include "platform/file.h"

namespace gifscrib {

class PartialFile : private ChangeInProgress {
 public:
  PartialFile() = default;
  ~PartialFile();  // closes and removes the file unless it was kept

  // Creates the file under the name as written, never replacing an entry that exists:
  // false when one exists (File::createExclusive); any other failure ends the run. Once.
  bool create(std::string_view name, NameForm form = NameForm::dos, unsigned mode = 0666);
  File& file() { return *file_; }
  // The file is complete (and closed by the caller): it stays.
  void keep() noexcept { kept_ = true; }

 private:
  std::optional<File> file_;
  bool kept_ = false;
};

}  // namespace gifscrib
