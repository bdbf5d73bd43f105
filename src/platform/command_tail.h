// The words of a raw command tail, as the Windows build reads its command line: split at
// blanks and control characters as DOS splits it, quotes and all, but for a quoted name
// of the host that holds a blank.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gifscrib {

// Splits tail at bytes 0x20 and below. A word that opens with a double quote whose closing
// quote ends a later word, where the text between the quotes holds a blank and names an
// existing file or directory as written (namesEntry answers that), is that text as one
// word, without its quotes; every other quote stays in its word, for the quoted text.
std::vector<std::string> splitCommandTail(std::string_view tail,
                                          const std::function<bool(std::string_view)>& namesEntry);

}  // namespace gifscrib
