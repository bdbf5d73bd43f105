/*
 * Turns option text into plain values, giving up with nullopt at the first part that does not fit,
 * so no partly parsed result gets out. A comment selection takes two steps: parseCommentSelection
 * keeps "last" as a marker because the count is not known yet, and chooseComments replaces it once
 * a count is given. The list parsers share one loop that cuts at each comma and treats an empty
 * part as an error.
 */
#include "machine/write_request.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace gifscrib {
namespace {

// The result is a view into the caller's text and is valid no longer than that text.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A comment number: digits (at most what an int holds, and at least 1) or "last".
std::optional<int> parseNumber(std::string_view text) {
  text = trimmed(text);
  if (text == "last") return kLastComment;
  // from_chars would accept a minus sign, so the digits are checked first; otherwise "-1" could
  // pass for kLastComment at this step.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for an int comes back as an error from from_chars, and 0 fails the lower
  // bound.
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

std::optional<CommentRange> parseRange(std::string_view part) {
  // Splits at the first dash. In "3-5-7" the second half is "5-7", which parseNumber rejects, and
  // "3-" leaves an empty half that fails as well.
  const std::size_t dash = part.find('-');
  if (dash == std::string_view::npos) {
    const std::optional<int> n = parseNumber(part);
    if (!n) return std::nullopt;
    return CommentRange{*n, *n};
  }
  const std::optional<int> first = parseNumber(part.substr(0, dash));
  const std::optional<int> last = parseNumber(part.substr(dash + 1));
  if (!first || !last) return std::nullopt;
  // "last-2" runs backward whatever the count; so does "5-3".
  if (*first == kLastComment && *last != kLastComment) return std::nullopt;
  // kLastComment is -1, so it must be kept out of the numeric comparison: "5-last" would otherwise
  // look backward.
  if (*last != kLastComment && *first > *last) return std::nullopt;
  return CommentRange{*first, *last};
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<CommentSelection> parseCommentSelection(std::string_view text) {
  CommentSelection selection;
  // "all" is matched against the whole text; inside a list it reaches parseNumber and fails there.
  if (trimmed(text) == "all") {
    selection.all = true;
    return selection;
  }
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::optional<CommentRange> range = parseRange(text.substr(0, comma));
    if (!range) return std::nullopt;
    selection.ranges.push_back(*range);
    // The return comes after the part is parsed, so a trailing comma, as in "2,", leads to one
    // more round with an empty part and to nullopt.
    if (comma == std::string_view::npos) return selection;
    text.remove_prefix(comma + 1);
  }
}

ChosenComments chooseComments(const CommentSelection& selection, int count) {
  ChosenComments chosen;
  if (selection.all) {
    for (int n = 1; n <= count; ++n) chosen.numbers.push_back(n);
    return chosen;
  }
  // In a file without comments "last" becomes 1, which is above the count of 0 and is then
  // reported as missing.
  const auto resolve = [count](int n) { return n == kLastComment ? std::max(count, 1) : n; };
  for (const CommentRange& range : selection.ranges) {
    const int first = resolve(range.first);
    const int last = resolve(range.last);
    if (last > count) {
      // With six comments, "5-9" gives max(5, 7) = 7 and "8-9" gives max(8, 7) = 8. The next line
      // keeps the lowest over the ranges.
      const int missing = std::max(first, count + 1);  // the lowest number of the range it lacks
      if (chosen.missing == 0 || missing < chosen.missing) chosen.missing = missing;
    }
    // Stopping at count keeps a range such as 1-2000000000 from filling memory.
    for (int n = first; n <= std::min(last, count); ++n) chosen.numbers.push_back(n);
  }
  // Ranges may overlap or come in any order: "4-5,3-4" ends as 3, 4, 5. planRemoval relies on this
  // to add each cut once.
  std::sort(chosen.numbers.begin(), chosen.numbers.end());
  chosen.numbers.erase(std::unique(chosen.numbers.begin(), chosen.numbers.end()),
                       chosen.numbers.end());
  return chosen;
}

std::optional<unsigned> parseStripKinds(std::string_view text) {
  struct Name {
    std::string_view name;
    unsigned kind;
  };
  static constexpr std::array kNames = {
      Name{"comments", kStripComments},
      Name{"xmp", kStripXmp},
      Name{"icc", kStripIcc},
      Name{"application", kStripApplication},
      Name{"plain-text", kStripPlainText},
      Name{"trailing", kStripTrailing},
  };
  unsigned kinds = 0;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view part = trimmed(text.substr(0, comma));
    const auto* found = std::find_if(kNames.begin(), kNames.end(),
                                     [part](const Name& n) { return n.name == part; });
    if (found == kNames.end()) return std::nullopt;
    // Combined with OR, so a name given twice changes nothing.
    kinds |= found->kind;
    if (comma == std::string_view::npos) return kinds;
    text.remove_prefix(comma + 1);
  }
}

std::optional<std::string> parseSeparator(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes.push_back(text[i]);
      continue;
    }
    // Steps onto the character behind the backslash; a lone backslash at the end has none and
    // fails.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'n': bytes.push_back('\n'); break;
      case 'r': bytes.push_back('\r'); break;
      case 't': bytes.push_back('\t'); break;
      // Takes a single zero, not an octal number: \012 gives a zero byte followed by the
      // characters 1 and 2.
      case '0': bytes.push_back('\0'); break;
      case '\\': bytes.push_back('\\'); break;
      case 'x': {
        // i stands on the x, so i + 2 is the second digit and must be inside the text. \x41 gives
        // 4 * 16 + 1 = 65, while \x4 at the end is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits; the loop's own ++i then leaves the escape.
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace gifscrib
