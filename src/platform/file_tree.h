// What a host path names, the entries of a directory with their kinds, and the standard
// streams as plain byte streams: the services of a run that walks files and directories
// without a screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"

namespace gifscrib {

enum class EntryKind { missing, regular, directory, other };

// What the path names, links followed; failure receives the host's description when it
// names nothing that can be looked at.
EntryKind entryKindOf(const std::string& hostPath, std::string& failure);

struct TreeEntry {
  std::string name;  // as the host stores it
  EntryKind kind;    // links followed
  bool link;         // the entry itself is a symbolic link
};

// The entries of a directory but "." and "..", sorted in byte order of their names;
// false with the host's description in failure when it cannot be read.
bool readTreeEntries(const std::string& hostDir, std::vector<TreeEntry>& entries,
                     std::string& failure);

// The path of an entry within a directory given as a host path ("dir/name", "name" for
// ".").
std::string joinHostPath(const std::string& hostDir, const std::string& name);

// The handle that stands for the working directory where a directory handle is asked for
// (File::openListedForReading with a path relative to the working directory).
NativeHandle workingDirectoryHandle();

// Why a regular file could not be opened for reading (the host's description).
std::string whyNotReadable(const std::string& hostPath);

// A stream of bytes read from its start to its end: standard input, or a named file of
// any kind (a pipe or a terminal too), for lists of names and a GIF piped in.
class InputStream {
 public:
  static InputStream standardInput();
  // nullopt with the host's description in failure when it cannot be opened.
  static std::optional<InputStream> open(const std::string& hostPath, std::string& failure);
  InputStream(InputStream&& other) noexcept;
  InputStream& operator=(InputStream&&) = delete;
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  ~InputStream();  // closes a named file
  // Reads up to into.size() bytes; 0 at the end, nullopt with failure set when it fails.
  std::optional<std::size_t> read(std::span<std::uint8_t> into, std::string& failure);

 private:
  InputStream(NativeHandle handle, bool owned) : handle_(handle), owned_(owned) {}
  NativeHandle handle_;
  bool owned_;
};

// A new file in the directory for temporary files, read and written; nullopt with failure
// set when none can be made. Where the host lets a file lose its name while open, it has
// none already and path is empty; otherwise path names it, for removeScratchFile once it
// is closed.
std::optional<File> createScratchFile(std::string& path, std::string& failure);
void removeScratchFile(const std::string& path);

// Whether standard error is a terminal.
bool standardErrorIsTerminal();

}  // namespace gifscrib
