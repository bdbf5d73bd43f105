/*
 * Numbers glyph texts: the vector leads from a number to its entry, the map finds a known text's
 * number again, and entries are never removed.
 */
#include "screen/glyph_pool.h"

#include "screen/unicode_text.h"

namespace gifscrib {

GlyphPool::GlyphPool() {
  // Fills index 0, so the replacement interned next gets kReplacementGlyph, 1.
  entries_.push_back(Entry{std::string(), 1});
  std::string replacement;
  appendUtf8(replacement, kReplacementChar);
  intern(replacement, 1);
}

GlyphId GlyphPool::intern(std::string_view utf8, int width) {
  std::string key(utf8);
  // Width is part of the key: one text at widths 1 and 2 gets two numbers.
  key += static_cast<char>('0' + width);
  if (const auto it = ids_.find(key); it != ids_.end()) return it->second;
  // The last number given is 0xFFFE, so none equals kWideTail.
  if (entries_.size() >= kWideTail) return kReplacementGlyph;
  const auto id = static_cast<GlyphId>(entries_.size());
  entries_.push_back(Entry{std::string(utf8), width});
  ids_.emplace(std::move(key), id);
  return id;
}

std::string_view GlyphPool::text(GlyphId id) const {
  if (id == kNoGlyph || id >= entries_.size()) return {};
  return entries_[id].text;
}

int GlyphPool::width(GlyphId id) const {
  if (id == kWideTail) return 0;
  if (id >= entries_.size()) return 1;
  return entries_[id].width;
}

bool GlyphPool::plainAdvance(GlyphId id) const {
  if (id == kNoGlyph) return true;
  if (id >= entries_.size()) return false;
  const Entry& e = entries_[id];
  if (e.width != 1) return false;
  const Utf8Char first =
      decodeUtf8(std::span(reinterpret_cast<const std::uint8_t*>(e.text.data()), e.text.size()));
  // An e with U+0301 has 3 bytes but decodes to length 1: false.
  return first.length == e.text.size();
}

}  // namespace gifscrib
