/*
 * Picks one of two ways to put a message on the console and measures it by the same choice.
 * showsAsUtf8 decides once for the whole text, so writeText and textColumns agree on going by
 * characters or by bytes. On the character path, writeText passes runs of ASCII to Console::write
 * and each other character to writeCharacter, which makes a cell of it.
 */
#include "screen/console_text.h"

#include <span>
#include <string>

#include "screen/unicode_text.h"

namespace gifscrib {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void writeCharacter(Console& con, CharKind kind, std::string_view bytes, bool joins) {
  // bytes must not be empty: its first byte is read here and goes into the cell beside the glyph.
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  switch (kind) {
    case CharKind::standIn: con.writeGlyph(Cell{first, 0, kReplacementGlyph}); break;
    case CharKind::combining:
      if (joins) {
        con.markPreviousCell(bytes);
      } else {
        con.writeGlyph(Cell{first, 0, con.glyphs().intern(std::string(" ").append(bytes), 1)});
      }
      break;
    case CharKind::wide: con.writeGlyph(Cell{first, 0, con.glyphs().intern(bytes, 2)}); break;
    case CharKind::narrow: con.writeGlyph(Cell{first, 0, con.glyphs().intern(bytes, 1)}); break;
  }
}

bool showsAsUtf8(const Console& con, std::string_view text) {
  if (!con.showsUnicode() || !con.namesAreUtf8()) return false;
  Utf8TextCheck check;
  check.take(bytesOf(text));
  return check.isUnicodeText();
}

void writeText(Console& con, std::string_view text) {
  if (!showsAsUtf8(con, text)) {
    con.write(text);
    return;
  }
  bool afterCharacter = false;  // a combining mark goes with the character before it
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<std::uint8_t>(text[at]) < 0x80) {
      std::size_t end = at;
      while (end < text.size() && static_cast<std::uint8_t>(text[end]) < 0x80) ++end;
      con.write(text.substr(at, end - at));
      // After a control byte such as a line feed there is no character to join, so a mark that
      // follows gets its own blank.
      afterCharacter = static_cast<std::uint8_t>(text[end - 1]) >= 0x20;
      at = end;
      continue;
    }
    const Utf8Char c = decodeUtf8(bytesOf(text.substr(at)));
    const std::string_view bytes = text.substr(at, c.length);
    writeCharacter(con, charKind(c.code), bytes, afterCharacter);
    afterCharacter = true;
    at += c.length;
  }
}

void writeTextLine(Console& con, std::string_view text) {
  writeText(con, text);
  con.lineEnd();
}

int textColumns(const Console& con, std::string_view text) {
  if (!showsAsUtf8(con, text)) return static_cast<int>(text.size());
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = decodeUtf8(bytesOf(text.substr(at)));
    if (c.code >= 0x80) {
      const CharKind kind = charKind(c.code);
      // A wide character of three bytes adds 2 here, where the byte count above would give 3.
      columns += kind == CharKind::wide ? 2 : kind == CharKind::combining ? 0 : 1;
    } else {
      ++columns;
    }
    at += c.length;
  }
  return columns;
}

}  // namespace gifscrib
