// A file the run has created and is still writing: unless it is kept once complete, it is
// removed when the run ends, so a failed extraction or backup leaves no part of a file.
#pragma once
#include <string>
#include <utility>

#include "platform/file_copy.h"

namespace gifscrib {

class PartialFile {
 public:
  explicit PartialFile(std::string hostPath) : hostPath_(std::move(hostPath)) {}
  ~PartialFile() {
    if (!kept_) removeHostFile(hostPath_);
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  void keep() { kept_ = true; }

 private:
  std::string hostPath_;
  bool kept_ = false;
};

}  // namespace gifscrib
