/*
 * Looks for UTF-8 in the name of the first locale variable that is set and not empty.
 */
#include <cstdlib>
#include <string>

#include "platform/terminal.h"

namespace gifscrib {

bool localeNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  for (const char* name : {lcAll, lcCtype, lang}) {
    if (name == nullptr || *name == '\0') continue;
    std::string lower;
    for (const char* c = name; *c != '\0'; ++c) {
      // Folds ASCII letters by hand, so "en_US.UTF-8" becomes "en_us.utf-8" whatever locale is
      // active.
      lower += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
  }
  return false;
}

bool environmentLocaleIsUtf8() {
  return localeNamesUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace gifscrib
