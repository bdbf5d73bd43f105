#include "ops/partial_file.h"

#include "platform/directory.h"
#include "platform/durable_files.h"
#include "platform/file_names.h"
#include "platform/signals.h"
#include "run/run_end.h"

namespace gifscrib {

PartialFile::~PartialFile() {
  if (!file_ || placed_) return;
  const std::string temporary = file_->hostPath();
  file_.reset();  // closed without a report: the file goes anyway
  removeHostName(temporary);
}

bool PartialFile::create(std::string_view name, NameForm form) {
  const std::optional<std::string> path = hostPathOf(name, form);
  if (!path) runtimeError(kPathNotFound, "create " + std::string(name), "no such path");
  const std::optional<bool> exists = nameExists(name, form);
  if (exists.value_or(false)) return false;
  const std::string dir = hostDirectoryOf(*path);
  removeLeftoverTemporaries(dir);
  name_ = name;
  finalPath_ = *path;
  file_ = createTemporaryFile(dir);
  return true;
}

void PartialFile::place() {
  file_->sync();
  if (!placeFile(*file_, finalPath_)) {
    runtimeError(kAccessDenied, "create " + name_, "a file of that name exists");
  }
  placed_ = true;
  // A signal from here on waits until the run has written that the file is made.
  holdSignalsToTheEnd();
}

}  // namespace gifscrib
