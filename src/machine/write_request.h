// What a machine write is asked to do, as its option values say it: which comments (by
// number, range, "last" or "all"), which kinds of block to strip, and the bytes to put
// between extracted comments. Plain values and their parsers; no file is looked at.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gifscrib {

// Comments chosen by number, counted from 1 in file order. kLastComment stands for the
// last comment of whichever file the selection is applied to.
inline constexpr int kLastComment = -1;

struct CommentRange {
  int first;  // a number, or kLastComment
  int last;   // the same as first for a single number
};

struct CommentSelection {
  bool all = false;
  std::vector<CommentRange> ranges;  // when not all
};

// Parses "all", "last", or a list of numbers and ranges separated by commas ("2",
// "3-5,9", "2-last"); blanks around the parts are allowed. nullopt for anything else: an
// empty part, a number below 1, a range that runs backward, "all" within a list.
std::optional<CommentSelection> parseCommentSelection(std::string_view text);

// The numbers a selection names in a file of count comments, ascending and each once.
// missing is the first number named that the file does not have ("last" in a file
// without comments counts as 1), or 0 when every number exists.
struct ChosenComments {
  std::vector<int> numbers;
  int missing = 0;
};
ChosenComments chooseComments(const CommentSelection& selection, int count);

// The kinds of block a strip removes; any combination.
enum StripKind : unsigned {
  kStripComments = 1u << 0,
  kStripXmp = 1u << 1,          // the application extension "XMP DataXMP"
  kStripIcc = 1u << 2,          // the application extension "ICCRGBG1012"
  kStripApplication = 1u << 3,  // every application extension but the loop controls
  kStripPlainText = 1u << 4,
  kStripTrailing = 1u << 5,  // every byte behind the trailer
};

// Parses a comma-separated list of the kind names comments, xmp, icc, application,
// plain-text and trailing; nullopt for an empty list or an unknown name.
std::optional<unsigned> parseStripKinds(std::string_view text);

// Parses the bytes of a separator: each character stands for itself but for the escapes
// \n \r \t \0 \\ and \xHH (two hex digits). nullopt for an unknown or cut escape.
std::optional<std::string> parseSeparator(std::string_view text);

// What a write run's options ask, beside the listing's settings.
struct WriteSettings {
  std::string text;            // --add: the comment's bytes
  std::string source;          // --add-file FILE (- standard input), --copy-from, --restore
  CommentSelection selection;  // --remove, --extract
  unsigned stripKinds = kStripComments;
  std::optional<std::string> output;     // --extract: a file, or - for standard output
  std::optional<std::string> separator;  // --extract: the bytes between two comments
  bool dryRun = false;
  bool backup = false;
};

}  // namespace gifscrib
