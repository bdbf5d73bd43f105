/*
 * Upper-cases ASCII letters independently of the locale, leaving other bytes as they are.
 */
#include "platform/dos_path.h"

namespace gifscrib {

std::string upperDos(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

}  // namespace gifscrib
