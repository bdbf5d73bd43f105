// Character properties from the Unicode Character Database, as sorted tables generated
// by tools/unicode_tables.py: which characters take two columns, which combine with the
// one before, which are never sent to a terminal as they are, and the simple case folds.
#pragma once
#include <span>

namespace gifscrib {

struct CodeRange {
  char32_t first;
  char32_t last;
};

struct CaseFold {
  char32_t from;
  char32_t to;
};

// East Asian Wide and Fullwidth characters (emoji among them).
extern const std::span<const CodeRange> kWideRanges;
// Nonspacing and enclosing marks that are not default-ignorable.
extern const std::span<const CodeRange> kCombiningRanges;
// Controls, format characters, line and paragraph separators, surrogates, unassigned
// code points and default-ignorable characters.
extern const std::span<const CodeRange> kStandInRanges;
// Simple case folding (statuses C and S), sorted by `from`.
extern const std::span<const CaseFold> kSimpleFolds;

}  // namespace gifscrib
