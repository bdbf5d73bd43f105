// Where an operation's first line goes: over the progress line when it is the first of its
// pass to write, after a line end otherwise.
#include "run/first_line.h"

#include <gtest/gtest.h>

namespace gifscrib {
namespace {

// The settings say what the whole run was asked to do, while pass and op pick the one operation
// whose first line is being placed.
struct FirstLineCase {
  const char* name;
  RunSettings settings;
  Pass pass;
  Operation op;
  bool replaces;
};

// Takes pointers to members so that a case can name the requests it needs and no others. The value
// 1 serves both as "on" for a switch and as a comment number. The remaining fields keep their
// defaults, which the cases count on as "not requested".
RunSettings with(std::uint8_t RunSettings::*a, std::uint8_t RunSettings::*b = nullptr) {
  RunSettings s;
  s.*a = 1;
  if (b != nullptr) s.*b = 1;
  return s;
}

TEST(FirstLine, ReplacesTheProgressLineOnlyForTheFirstOperationOfItsPass) {
  using S = RunSettings;
  // Within a pass the order is view, extract, remove, and an operation replaces the progress line
  // only if no earlier one of that pass was requested. Requests of the other pass do not count:
  // with viewAll and extractLast set, the extraction in the lastComment pass still replaces the
  // line, because viewAll belongs to allComments.
  const FirstLineCase cases[] = {
      {"a view is always first", with(&S::viewLast, &S::extractLast), Pass::lastComment,
       Operation::view, true},
      {"extraction alone", with(&S::extractLast), Pass::lastComment, Operation::extract, true},
      {"extraction after the last view", with(&S::viewLast, &S::extractLast), Pass::lastComment,
       Operation::extract, false},
      {"removal after the last extraction", with(&S::extractLast, &S::removeLast),
       Pass::lastComment, Operation::remove, false},
      {"removal after the last view", with(&S::viewLast, &S::removeLast), Pass::lastComment,
       Operation::remove, false},
      {"removal alone", with(&S::removeLast), Pass::lastComment, Operation::remove, true},
      {"the other pass's view does not count", with(&S::viewAll, &S::extractLast),
       Pass::lastComment, Operation::extract, true},
      {"numbered extraction after viewing all", with(&S::viewAll, &S::extractNumber),
       Pass::allComments, Operation::extract, false},
      {"numbered extraction alone", with(&S::extractNumber), Pass::allComments, Operation::extract,
       true},
      {"numbered removal after a numbered view", with(&S::viewNumber, &S::removeNumber),
       Pass::allComments, Operation::remove, false},
      {"numbered removal after a numbered extraction", with(&S::extractNumber, &S::removeNumber),
       Pass::allComments, Operation::remove, false},
      {"numbered removal after the last extraction", with(&S::extractLast, &S::removeNumber),
       Pass::allComments, Operation::remove, true},
  };
  for (const FirstLineCase& c : cases) {
    // The cases share one check, so the name is what tells which of them failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.replaces, replacesProgressLine(c.settings, c.pass, c.op));
  }
}

}  // namespace
}  // namespace gifscrib
