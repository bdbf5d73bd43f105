/*
 * Undoes the creation on destruction unless the file was kept; a failed create leaves file_ empty,
 * so nothing is removed.
 */
#include "ops/partial_file.h"

#include "platform/file_undo.h"

namespace gifscrib {

PartialFile::~PartialFile() {
  if (file_ && !kept_) undoCreate(*file_);
}

bool PartialFile::create(std::string_view name, NameForm form, unsigned mode) {
  file_ = File::createExclusive(name, form, mode);
  return file_.has_value();
}

}  // namespace gifscrib
