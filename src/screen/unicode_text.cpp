/*
 * Decodes and encodes UTF-8 one character at a time, checks text that arrives in pieces, and
 * classifies or folds code points by binary search in sorted tables. The check passes multi-byte
 * characters through decodeUtf8 and carries an unfinished one over in pending_, so pieces must be
 * taken in text order. Once a broken sequence clears valid_, it stays cleared and later pieces are
 * ignored.
 */
#include "screen/unicode_text.h"

#include <algorithm>

#include "screen/unicode_tables.h"

namespace gifscrib {
namespace {

bool inRanges(std::span<const CodeRange> ranges, char32_t code) {
  // Finds the first range starting after code; only the range just before it can hold code. This
  // needs ranges sorted by first and not overlapping.
  const auto it = std::upper_bound(ranges.begin(), ranges.end(), code,
                                   [](char32_t c, const CodeRange& r) { return c < r.first; });
  return it != ranges.begin() && code <= std::prev(it)->last;
}

// The length of the character a lead byte begins; 0 for a byte that begins none.
std::size_t sequenceLength(std::uint8_t lead) {
  // These lead ranges must match those in decodeUtf8, or take() would wait for a length the
  // decoder does not accept.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

Utf8Char decodeUtf8(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    lowest = 0x10000;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return {};
    code = (code << 6) | (bytes[i] & 0x3F);
  }
  // The lead byte alone does not rule out every bad form: E0 80 80 gives 0, below the 0x800 that
  // three bytes must reach.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

// The code point is not checked here. U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void Utf8TextCheck::take(std::span<const std::uint8_t> piece) {
  std::size_t i = 0;
  // A character begun in an earlier piece is completed first.
  while (valid_ && pendingLength_ > 0 && i < piece.size()) {
    // At most three bytes are carried over and no sequence is longer than four, so pending_ cannot
    // overflow.
    pending_[pendingLength_++] = piece[i++];
    if (pendingLength_ < sequenceLength(pending_[0])) continue;
    valid_ = decodeUtf8(std::span<const std::uint8_t>(pending_, pendingLength_)).length > 0;
    multibyte_ = true;
    pendingLength_ = 0;
  }
  while (valid_ && i < piece.size()) {
    if (piece[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = decodeUtf8(piece.subspan(i));
    if (c.length > 0) {
      multibyte_ = true;
      i += c.length;
      continue;
    }
    // A lead byte and continuation bytes up to the end of the piece: the rest follows
    // in the next piece. Anything else is broken.
    const std::size_t left = piece.size() - i;
    // Only the form of the bytes is tested: E0 80 ending a piece is kept, and fails in decodeUtf8
    // when its third byte arrives.
    bool begun = left < sequenceLength(piece[i]);
    for (std::size_t k = 1; begun && k < left; ++k) begun = (piece[i + k] & 0xC0) == 0x80;
    if (!begun) {
      valid_ = false;
      break;
    }
    std::copy_n(piece.begin() + static_cast<std::ptrdiff_t>(i), left, pending_);
    pendingLength_ = left;
    i = piece.size();
  }
}

CharKind charKind(char32_t code) {
  if (inRanges(kStandInRanges, code)) return CharKind::standIn;
  if (inRanges(kCombiningRanges, code)) return CharKind::combining;
  if (inRanges(kWideRanges, code)) return CharKind::wide;
  return CharKind::narrow;
}

char32_t foldCase(char32_t code) {
  const auto it = std::lower_bound(kSimpleFolds.begin(), kSimpleFolds.end(), code,
                                   [](const CaseFold& f, char32_t c) { return f.from < c; });
  // A character without a fold is returned unchanged.
  return it != kSimpleFolds.end() && it->from == code ? it->to : code;
}

}  // namespace gifscrib
