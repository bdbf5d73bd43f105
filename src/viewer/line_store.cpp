#include "viewer/line_store.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "gif/sub_blocks.h"
#include "screen/console_text.h"
#include "screen/cp437.h"
#include "screen/unicode_text.h"

namespace gifscrib {
namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
// Combining marks kept with one character; more are dropped.
constexpr int kMarksPerCharacter = 4;

// One load of one comment: where the next byte goes, and whether the limit stopped it.
class Loader {
 public:
  Loader(Run& run, int textStartLine, bool unicode) : run_(run), v_(run.viewer), unicode_(unicode) {
    line_ = textStartLine;
    sourceLineStart_ = line_;
    v_.viewerLineCount = line_;
  }

  // Takes the data bytes of one sub-block; `following` is the first data byte of the next
  // sub-block (or the byte after the terminator), -1 when the file has none. False when
  // the line limit stopped the load.
  bool take(std::span<const std::uint8_t> data, int following) {
    for (std::size_t j = 0; j < data.size(); ++j) {
      const std::uint8_t c = data[j];
      if (unicode_ && (c >= 0x80 || pendingLength_ > 0)) {
        if (!takeUtf8Byte(c)) return false;
        if (column_ > kLineWidth && !wrap()) return false;
        continue;
      }
      switch (c) {
        case kBell:
          // One bell for the view: a text of many BELs would ring on and on.
          if (!v_.bellRung) {
            v_.bellRung = true;
            run_.console.writeChar(kBell);
            break;
          }
          remember();
          place(static_cast<char>(c));
          ++v_.charsSinceBreak;
          break;
        case kTab:
          lastColumn_ = 0;
          for (int k = 0; k < 8; ++k) {
            if (column_ > kLineWidth && !wrap()) return false;
            place(' ');
          }
          ++v_.charsSinceBreak;
          break;
        case kCarriageReturn: {
          column_ = 1;
          lastColumn_ = 0;
          const int next = j + 1 < data.size() ? data[j + 1] : following;
          if (!endLineAtCarriageReturn(next)) return false;
          break;
        }
        case kLineFeed:
          lastColumn_ = 0;
          if (!advanceLine()) return false;
          column_ = 1;
          sourceLineStart_ = line_;
          v_.charsSinceBreak = 0;
          break;
        case kBackspace: break;
        default:
          remember();
          place(static_cast<char>(c));
          ++v_.charsSinceBreak;
          break;
      }
      if (column_ > kLineWidth && !wrap()) return false;
    }
    return true;
  }

  int line() const { return line_; }

 private:
  void place(char c) { put(column_++, c, kNoGlyph, 1); }

  // Puts a character of width columns at column; a two-column character that is only
  // partly covered loses its other half, which becomes a space.
  void put(int column, char c, GlyphId glyph, int width) {
    ViewerLine& l = v_.lines[line_];
    const auto at = [&](int k) -> std::size_t { return static_cast<std::size_t>(k - 1); };
    if (column > 1 && l.glyphs[at(column)] == kWideTail) {
      l.chars[at(column - 1)] = ' ';
      l.glyphs[at(column - 1)] = kNoGlyph;
    }
    const int next = column + width;
    if (next <= kLineWidth && l.glyphs[at(next)] == kWideTail) {
      l.chars[at(next)] = ' ';
      l.glyphs[at(next)] = kNoGlyph;
    }
    l.chars[at(column)] = c;
    l.glyphs[at(column)] = glyph;
    if (width == 2) {
      l.chars[at(column + 1)] = c;
      l.glyphs[at(column + 1)] = kWideTail;
    }
    if (unicode_) l.unicode = true;
  }

  void remember() {
    lastLine_ = line_;
    lastColumn_ = column_;
  }

  // One byte of a character of two or more bytes; the character is placed once whole.
  bool takeUtf8Byte(std::uint8_t c) {
    pending_[pendingLength_++] = c;
    const Utf8Char decoded = decodeUtf8(std::span<const std::uint8_t>(pending_, pendingLength_));
    if (decoded.length == 0 && pendingLength_ < 4) return true;
    const std::string_view bytes(reinterpret_cast<const char*>(pending_), pendingLength_);
    pendingLength_ = 0;
    const char first = bytes[0];
    if (decoded.length == 0) return placeGlyph(first, kReplacementGlyph, 1);
    GlyphPool& pool = run_.console.glyphs();
    switch (charKind(decoded.code)) {
      case CharKind::standIn: return placeGlyph(first, kReplacementGlyph, 1);
      case CharKind::combining: return attachMark(bytes);
      case CharKind::wide: return placeGlyph(first, pool.intern(bytes, 2), 2);
      case CharKind::narrow: return placeGlyph(first, pool.intern(bytes, 1), 1);
    }
    return true;
  }

  // A two-column character never begins on the last column: the line wraps first.
  bool placeGlyph(char first, GlyphId glyph, int width) {
    if (width == 2 && column_ == kLineWidth && !wrap()) return false;
    remember();
    put(column_, first, glyph, width);
    column_ += width;
    ++v_.charsSinceBreak;
    return true;
  }

  // A combining mark goes with the character placed last (on a space when there is none
  // since the last line end) and takes no column of its own.
  bool attachMark(std::string_view mark) {
    GlyphPool& pool = run_.console.glyphs();
    if (lastColumn_ == 0) {
      return placeGlyph(mark[0], pool.intern(std::string(" ").append(mark), 1), 1);
    }
    ViewerLine& l = v_.lines[lastLine_];
    const auto at = static_cast<std::size_t>(lastColumn_ - 1);
    const GlyphId base = l.glyphs[at];
    std::string text(base == kNoGlyph ? cp437Glyph(static_cast<std::uint8_t>(l.chars[at]))
                                      : pool.text(base));
    int characters = 0;
    for (char b : text) characters += (static_cast<std::uint8_t>(b) & 0xC0) != 0x80;
    if (characters > kMarksPerCharacter) return true;
    text += mark;
    l.glyphs[at] = pool.intern(text, pool.width(base));
    if (l.chars[at] == ' ') l.chars[at] = mark[0];  // no longer a blank
    return true;
  }

  bool wrap() {
    column_ = 1;
    return advanceLine();
  }

  // The next line; false, with the count left on the last line, when it would pass the limit.
  bool advanceLine() {
    if (line_ + 1 > viewerLineLimit) {
      v_.viewerLineCount = viewerLineLimit;
      return false;
    }
    v_.viewerLineCount = ++line_;
    return true;
  }

  // A CR ends the line only when something was placed since the last line end, the source
  // line has not wrapped, and no LF follows (the LF ends it then). Within a run of CRs the
  // counter is kept, so each further CR leaves one more blank line.
  bool endLineAtCarriageReturn(int next) {
    if (v_.charsSinceBreak == 0 || line_ != sourceLineStart_ || next == kLineFeed) return true;
    if (!advanceLine()) return false;
    sourceLineStart_ = line_;
    if (next != kCarriageReturn) v_.charsSinceBreak = 0;
    return true;
  }

  Run& run_;
  ViewerRecords& v_;
  const bool unicode_;  // the comment is shown as UTF-8 characters
  int line_ = 1;
  int sourceLineStart_ = 1;
  int column_ = 1;
  int lastLine_ = 0;  // where the last character was placed (column 0: none since a line end)
  int lastColumn_ = 0;
  std::uint8_t pending_[4] = {};  // a character begun, its other bytes still to come
  std::size_t pendingLength_ = 0;
};

// Whether the comment's data, taken whole across its sub-blocks, is UTF-8 text.
bool isUnicodeComment(File& gif, std::int64_t commentStart) {
  return checkCommentData(gif, commentStart, Utf8TextCheck{}).isUnicodeText();
}

// A header that names a file whose name is UTF-8, as its characters, cut at the line's
// width (a two-column character that does not fit is left out).
void placeUtf8Text(GlyphPool& pool, ViewerLine& slot, std::string_view text) {
  const auto span = [](std::string_view t) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
  };
  slot.unicode = true;
  std::size_t k = 0;  // the next column, 0-based
  for (std::size_t at = 0; at < text.size() && k < kLineWidth;) {
    const Utf8Char c = decodeUtf8(span(text.substr(at)));
    const std::string_view bytes = text.substr(at, std::max<std::size_t>(c.length, 1));
    at += bytes.size();
    const char first = bytes[0];
    if (c.length <= 1) {
      slot.chars[k++] = first;
      continue;
    }
    switch (charKind(c.code)) {
      case CharKind::standIn:
        slot.chars[k] = first;
        slot.glyphs[k++] = kReplacementGlyph;
        break;
      case CharKind::combining: {
        if (k == 0) {
          slot.chars[k] = first;
          slot.glyphs[k++] = pool.intern(std::string(" ").append(bytes), 1);
          break;
        }
        const GlyphId base = slot.glyphs[k - 1];
        const std::string joined =
            (base == kNoGlyph ? std::string(1, slot.chars[k - 1]) : std::string(pool.text(base))) +
            std::string(bytes);
        slot.glyphs[k - 1] = pool.intern(joined, base == kNoGlyph ? 1 : pool.width(base));
        break;
      }
      case CharKind::wide:
        if (k + 2 > kLineWidth) return;
        slot.chars[k] = first;
        slot.glyphs[k] = pool.intern(bytes, 2);
        slot.chars[k + 1] = first;
        slot.glyphs[k + 1] = kWideTail;
        k += 2;
        break;
      case CharKind::narrow:
        slot.chars[k] = first;
        slot.glyphs[k++] = pool.intern(bytes, 1);
        break;
    }
  }
}

}  // namespace

void fillStore(Run& run) {
  run.viewer.bellRung = false;
  for (int line = 1; line <= viewerLineLimit; ++line) setStoreLine(run, line, {});
}

void setStoreLine(Run& run, int line, std::string_view text) {
  ViewerLine& slot = run.viewer.lines[line];
  slot.chars.fill(' ');
  slot.glyphs.fill(kNoGlyph);
  slot.unicode = false;
  slot.length = kLineWidth;
  if (showsAsUtf8(run.console, text)) {
    placeUtf8Text(run.console.glyphs(), slot, text);
    return;
  }
  const std::size_t n = std::min<std::size_t>(text.size(), kLineWidth);
  std::copy_n(text.begin(), n, slot.chars.begin());
}

const ViewerLine& storeLine(const Run& run, int line) {
  static const ViewerLine kEmpty{};
  if (line < 1 || line > viewerLineLimit + 1) return kEmpty;
  return run.viewer.lines[line];
}

int loadCommentLines(Run& run, std::int64_t commentStart, int textStartLine) {
  ViewerRecords& v = run.viewer;
  File& gif = *run.gifFile;
  Loader loader(run, textStartLine,
                run.console.showsUnicode() && isUnicodeComment(gif, commentStart));
  SubBlockCursor blocks(gif, commentStart + 2);
  // The locators only hand over comments whose sub-blocks lie inside the file; a missing
  // size byte ends the run as any failed read does.
  const auto nextBlock = [&] {
    std::optional<SubBlock> block = blocks.next();
    if (!block) subBlocksPastEnd(gif, "read past the end of the file");
    return *block;
  };
  for (SubBlock block = nextBlock(); block.size != 0;) {
    // A CR that ends a sub-block sees what follows: the first data byte after the next
    // size byte.
    const std::optional<std::uint8_t> after = blocks.peek(1);
    if (!loader.take(block.data, after ? *after : -1)) return v.viewerLineCount;
    block = nextBlock();
    if (loader.line() == viewerLineLimit) break;
  }
  while (v.viewerLineCount > 0 && v.lines[v.viewerLineCount].isBlank()) --v.viewerLineCount;
  return v.viewerLineCount;
}

void completeForViewing(Run& run, int screenRows) {
  ViewerRecords& v = run.viewer;
  if (v.viewerLineCount >= viewerLineLimit) {
    const std::string note = " ***********  NOTE: The viewer limit of " +
                             std::to_string(viewerLineLimit) +
                             " lines has been reached  ***********";
    ViewerLine& slot = v.lines[viewerLineLimit];
    slot.chars.fill(' ');
    slot.glyphs.fill(kNoGlyph);
    slot.unicode = false;
    std::copy(note.begin(), note.end(), slot.chars.begin());
    slot.length = static_cast<std::uint8_t>(note.size());
    v.viewerLineCount = viewerLineLimit;
  } else if (v.viewerLineCount > screenRows - 2) {
    ++v.viewerLineCount;
  }
}

}  // namespace gifscrib
