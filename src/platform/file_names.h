// Names in either of their forms (name_form.h): the host path each stands for, its
// directory part and last component, and whether a command-line word names a host entry.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/name_form.h"

namespace gifscrib {

// The host path a name stands for: a DOS name through hostPathFor (dos_path.h), a host
// path as it is. nullopt when it cannot name anything (see hostPathFor; an empty host
// path or one holding a NUL byte).
std::optional<std::string> hostPathOf(std::string_view name, NameForm form);

// The characters that separate directories in a host path: "/" on POSIX, "\" and "/" on
// Windows. The first is the one the program puts between a directory and a name.
std::string_view hostSeparators();

// Everything up to and including the last separator ("\" for a DOS name, one of
// hostSeparators() for a host path); empty when the name has none.
std::string_view directoryPart(std::string_view name, NameForm form);
// What follows the last separator: the whole name when it has none.
std::string_view lastComponent(std::string_view name, NameForm form);

// Whether a name of one component (no "/", "\\" or drive) is, case included, the name of
// an entry of the working directory: a word the DOS rules would find that the user wrote
// exactly as the host stores it, which is then used in the host form.
bool namesEntryExactly(std::string_view name);

// Whether the word, taken as a host path exactly as written (relative to the working
// directory, or absolute), names an existing regular file or directory; links are
// followed. The question command-line words are put to before the DOS rebuild.
bool namesHostEntry(std::string_view path);

}  // namespace gifscrib
