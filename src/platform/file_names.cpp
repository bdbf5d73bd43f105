/*
 * Splits and resolves names by string work alone, except that namesEntryExactly looks the name up
 * in the working directory.
 */
#include "platform/file_names.h"

#include "platform/dos_path.h"

namespace gifscrib {
std::optional<std::string> hostPathOf(std::string_view name, NameForm form) {
  if (form == NameForm::dos) return hostPathFor(name);
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

std::string_view directoryPart(std::string_view name, NameForm form) {
  const std::size_t last =
      form == NameForm::host ? name.find_last_of(hostSeparators()) : name.rfind('\\');
  return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

std::string_view lastComponent(std::string_view name, NameForm form) {
  return name.substr(directoryPart(name, form).size());
}

bool namesEntryExactly(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 4 keeps the NUL in the set.
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return false;
  const std::optional<std::string> entry = findEntryIgnoringCase(std::string(), name);
  return entry && *entry == name;
}

}  // namespace gifscrib
