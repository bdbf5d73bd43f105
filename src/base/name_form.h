// How a file or directory name of the command line is looked up on the host.
#pragma once
#include <cstdint>

namespace gifscrib {

// dos: upper case, "\" between directories, each component found ignoring case (see
// platform/dos_path.h). host: a host path, used and shown exactly as the user wrote it.
enum class NameForm : std::uint8_t { dos, host };

}  // namespace gifscrib
