// Code page 437 glyphs as UTF-8, for every byte value (control bytes and 0x7F shown as
// their PC glyphs, so no byte can reach a terminal as a control character).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace gifscrib {

// The UTF-8 form of the glyph of one code page 437 byte.
std::string_view cp437Glyph(std::uint8_t byte);

// Bytes to UTF-8 text, glyph by glyph.
std::string cp437ToUtf8(std::string_view bytes);

}  // namespace gifscrib
