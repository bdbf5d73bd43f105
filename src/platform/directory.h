// The current directory in DOS form, changing it, whether a name exists, and directory
// searches. Names are DOS names (see dos_path.h).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_form.h"
#include "platform/file.h"

namespace gifscrib {

// "C:\" followed by the working directory's components joined by "\", upper-cased
// (a-z); "C:\" alone for the root.
std::string currentDosDirectory();
// The working directory as a host path, for putting it back later.
std::string currentHostDirectory();
// Makes the named directory current; false when it is missing or not accessible. A name
// that is only "C:" changes nothing and succeeds.
bool changeDosDirectory(std::string_view dosName);
// Makes the directory a host path names current; false when it is missing or not
// accessible.
bool changeHostDirectory(const std::string& hostPath);
// Makes a host directory current again; a failure ends the run.
void restoreHostDirectory(const std::string& hostDir);

// The working directory, held so that it can be made current again even when its path
// can no longer be walked.
class SavedDirectory {
 public:
  SavedDirectory();  // a working directory that cannot be read ends the run
  ~SavedDirectory();
  SavedDirectory(const SavedDirectory&) = delete;
  SavedDirectory& operator=(const SavedDirectory&) = delete;
  // Makes the saved directory current again; a failure ends the run.
  void restore();

 private:
  struct Held;  // what the host keeps to find the directory again
  std::unique_ptr<Held> held_;
};

// Whether an entry of this name exists, ignoring case, whatever its kind. nullopt when
// the question cannot be answered (the directory part does not exist).
std::optional<bool> dosNameExists(std::string_view dosName);
// The same for a name in either form. Of a host path, the directory part is taken as
// written and the last component is looked up ignoring case, as DOS names are: a name
// the program forms beside a host file counts as taken when it differs only in case.
std::optional<bool> nameExists(std::string_view name, NameForm form);

struct FoundFile {
  std::string hostName;  // the entry's name as the host stores it
};

// The regular files of a host directory (empty = current) whose names end in the given
// extension ignoring case (".GIF"), dot-files included, sorted in byte order of their
// names. The directory is held open while the listed files are opened one after another
// by their names within it. A directory that cannot be read ends the run.
class ListedDirectory {
 public:
  ListedDirectory(const std::string& hostDir, std::string_view extension);
  ~ListedDirectory();
  ListedDirectory(const ListedDirectory&) = delete;
  ListedDirectory& operator=(const ListedDirectory&) = delete;

  const std::vector<FoundFile>& files() const { return files_; }
  // Opens a listed file for reading; nullopt when the user may not read it, or with gone
  // given when it has gone since it was listed (File::openListedForReading).
  std::optional<File> openForReading(const FoundFile& file, bool* gone = nullptr) const;

 private:
  struct Held;  // what the host keeps open of the directory while its files are opened
  std::string hostDir_;
  std::unique_ptr<Held> held_;
  std::vector<FoundFile> files_;
};

}  // namespace gifscrib
