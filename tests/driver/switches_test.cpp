/*
 * Checks how switch words become settings, which combinations are refused, and how a comment
 * number beyond those present is reported. The helper parse fills in what earlier steps would have
 * found (GIF name, quoted text, text file, quote positions), calls parseSwitches and returns the
 * screen and settings even when a RunEnd was thrown. Conflicts are examined within that same call,
 * after the arguments have been read, so a table that is about parsing must use switches that do
 * not clash. reportNumberTooHigh is tested on a Run whose switches were parsed first, because its
 * layout depends on them.
 */
#include "driver/switches.h"

#include <gtest/gtest.h>

#include "driver/switch_table.h"
#include "run/run_end.h"
#include "screen/console_memory.h"
#include "support/program_run.h"

namespace gifscrib {
namespace {

using test::consoleLines;

// The outcome of one parse. Settings are copied for an ended run too, but then they hold whatever
// had been stored before the throw.
struct Parsed {
  bool ended = false;
  std::vector<std::string> lines;
  RunSettings settings;
};

// Parses the switches of a command line whose file arguments are already taken.
Parsed parse(std::vector<std::string> args, const std::string& quotedText = "",
             const std::string& textFileName = "", int quoteFirst = 0, int quoteLast = 0) {
  // Zero quote positions go with a command line without quoted text. Otherwise they count from 1,
  // so the first argument, the GIF name, is position 1.
  MemoryConsole console;
  Run run(console, std::move(args));
  run.settings.gifName = "PIC.GIF";
  run.settings.quotedText = quotedText;
  run.settings.textFileName = textFileName;
  run.settings.quoteFirstArg = quoteFirst;
  run.settings.quoteLastArg = quoteLast;
  Parsed parsed;
  try {
    parseSwitches(run);
  } catch (const RunEnd& end) {
    EXPECT_EQ(1, end.exitCode);  // every end here is a PROBLEM line
    parsed.ended = true;
  }
  parsed.lines = consoleLines(console);
  parsed.settings = run.settings;
  return parsed;
}

// The switch fields that are not zero, in the order RunSettings declares them, as
// "name=value".
std::string describe(const RunSettings& s) {
  std::string out;
  // Each table entry pairs a name with a pointer to a RunSettings member, so the loop needs no
  // list of its own. For /e7 it yields "endSwitches=1 endLines=7".
  for (const SwitchField& field : switchFields()) {
    const int value = s.*field.member;
    // Leaving out zeros makes the text a full account of what was set: a switch that also touched
    // a wrong field would add a word and fail the comparison.
    if (value == 0) continue;
    if (!out.empty()) out += ' ';
    out += std::string(field.name) + "=" + std::to_string(value);
  }
  return out;
}

struct SwitchCase {
  std::vector<std::string> args;
  const char* fields;
};

// The ...Switches fields count uses of a family, while the others hold a flag or a number. That is
// why /b given twice still reads backup=1. One argument may hold several switches, each with its
// own slash, as in /B/c/V2, and letters match in either case.
TEST(ParseSwitches, EveryTokenOfTheTable) {
  // A text is given, so the embedding switches pass the conflict rules.
  const SwitchCase cases[] = {
      {{"/b"}, "backup=1"},
      {{"/C"}, "cleanup=1"},
      {{"/e"}, "endSwitches=1 endLines=1"},
      {{"/e7"}, "endSwitches=1 endLines=7"},
      {{"/e-"}, "trimEnd=1"},
      {{"/e-", "/E9"}, "trimEnd=1 endSwitches=1 endLines=9"},
      {{"/s"}, "startSwitches=1 startLines=1"},
      {{"/s3"}, "startSwitches=1 startLines=3"},
      {{"/t+"}, "afterTerminator=1"},
      {{"/T-"}, "beforeTerminator=1"},
      {{"/89"}, "stamp89=1"},
      {{"/v", "/m"}, "markPositions=1 viewSwitches=1 viewLast=1"},
      {{"/v9"}, "viewSwitches=1 viewNumber=9"},
      {{"/VA"}, "viewSwitches=1 viewAll=1"},
      {{"/x"}, "extractSwitches=1 extractLast=1"},
      {{"/x1"}, "extractSwitches=1 extractNumber=1"},
      {{"/r"}, "removeSwitches=1 removeLast=1"},
      {{"/r5"}, "removeSwitches=1 removeNumber=5"},
      {{"/rX"}, "removeSwitches=1 removeNoPrompt=1"},
      {{"/b", "/b"}, "backup=1"},
      {{"/B/c/V2"}, "backup=1 cleanup=1 viewSwitches=1 viewNumber=2"},
      {{"/v", "/x2", "/r"},
       "viewSwitches=1 viewLast=1 extractSwitches=1 extractNumber=2 removeSwitches=1 "
       "removeLast=1"},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> args = {"pic"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The name "pic" stands first in the arguments as on a real command line; parsing passes over
    // it because the GIF name is already taken.
    const Parsed p = parse(args, "hello");
    EXPECT_FALSE(p.ended);
    EXPECT_EQ(c.fields, describe(p.settings));
  }
}

TEST(ParseSwitches, StampAloneAndWithTheSwitchesItAllows) {
  // The four switches stand in one argument, yet the expected text follows the order of the
  // fields: stamp87 comes after backup and cleanup although /87 was typed first.
  const Parsed p = parse({"pic", "/87/b/c/r3"});
  EXPECT_FALSE(p.ended);
  EXPECT_EQ("backup=1 cleanup=1 stamp87=1 removeSwitches=1 removeNumber=3", describe(p.settings));
}

TEST(ParseSwitches, MalformedSwitchesAreRejected) {
  // A number must be one digit from 1 to 9, so /v0 and /v10 both fail. Letters cannot share a
  // slash (/bc), an empty switch is refused (/, //, /b/), and a word that does not start with a
  // slash is no switch even if it contains one (a/b). /a is refused here as well, since it is not
  // among the switches of this table. The last entry is a byte outside ASCII.
  const char* const bad[] = {"/bc", "/v10", "/v0", "/t", "/?",  "/",   "/b/",       "//",  "/e+",
                             "/r0", "/x-",  "/88", "/a", "/s-", "/vb", "pic.gif/v", "a/b", "/\xE9"};
  for (const char* arg : bad) {
    SCOPED_TRACE(arg);
    // The valid /c in front shows that a good switch does not shield a bad one after it.
    const Parsed p = parse({"pic", "/c", arg}, "hello");
    EXPECT_TRUE(p.ended);
    EXPECT_EQ((std::vector<std::string>{"", "PROBLEM: Invalid switch specified."}), p.lines);
  }
}

TEST(ParseSwitches, FirstBadArgumentEndsTheRunBeforeAnyConflict) {
  // /87 together with /v breaks a conflict rule, but /zz is reported: the rules are applied after
  // the last argument has been read.
  const Parsed p = parse({"pic", "/87", "/v", "/zz"});
  EXPECT_EQ((std::vector<std::string>{"", "PROBLEM: Invalid switch specified."}), p.lines);
}

TEST(ParseSwitches, ArgumentsInsideTheQuotedTextAreNeverParsed) {
  // pic "see /b /zz" /c: positions 2 to 4 are text.
  const Parsed inside = parse({"pic", "\"see", "/b", "/zz\"", "/c"}, "see /b /zz", "", 2, 4);
  EXPECT_FALSE(inside.ended);
  EXPECT_EQ("cleanup=1", describe(inside.settings));

  // Without a quoted text every argument is parsed, whatever the quote positions say.
  const Parsed outside = parse({"pic", "/b", "/c"}, "", "", 2, 3);
  EXPECT_EQ("backup=1 cleanup=1", describe(outside.settings));
}

TEST(ParseSwitches, RepeatsDoNotWrapTheCounters) {
  std::vector<std::string> args = {"pic"};
  // 256 uses would bring a one-byte counter back to 0, as if /v had not been given, and the run
  // would be accepted. The expected refusal shows that the count stays above 1.
  for (int i = 0; i < 256; ++i) args.push_back("/v");
  const Parsed p = parse(args);
  EXPECT_EQ(
      (std::vector<std::string>{"", "PROBLEM: Only one instance of  /v[n]  may be specified."}),
      p.lines);
}

// One set of switches with the text or file given beside it. The message is listed row by row,
// without the blank line that precedes it on the screen.
struct ConflictCase {
  const char* name;
  std::vector<std::string> switches;
  std::string quotedText;
  std::string textFileName;
  std::vector<std::string> message;  // empty: accepted
};

TEST(CheckConflicts, FirstRuleThatHoldsWins) {
  const std::string t = "text";
  const std::string f = "NOTES.TXT";
  // The leading number in a name is the rule's place in the order of checking. Many cases break a
  // later rule too, to pin that order: case 1 also has two /e[n], which is rule 4, and case 5 also
  // has /87 with a text file, which is rule 6. Different forms of one family clash under one rule
  // (/v /v3 is 7) and the same form twice under the next (/v2 /v3 is 8). \xF1 is the plus-minus
  // sign in code page 437.
  const ConflictCase cases[] = {
      {"1 text and file",
       {"/e2", "/e3"},
       t,
       f,
       {"PROBLEM: Either a text file or [\"text\"] may be specified, but not both."}},
      {"2 /e- without text",
       {"/e-", "/s2", "/s3"},
       "",
       "",
       {"PROBLEM:  /e-, /e[n], /s[n], /t\xF1  may be specified only when embedding text."}},
      {"2 /t+ without text",
       {"/t+"},
       "",
       "",
       {"PROBLEM:  /e-, /e[n], /s[n], /t\xF1  may be specified only when embedding text."}},
      {"2 /e2 /e3 without text",
       {"/e2", "/e3"},
       "",
       "",
       {"PROBLEM:  /e-, /e[n], /s[n], /t\xF1  may be specified only when embedding text."}},
      {"3 two /s",
       {"/s", "/s4", "/e2", "/e3"},
       t,
       "",
       {"PROBLEM: Only one instance of  /s[n]  may be specified."}},
      {"4 two /e",
       {"/e2", "/e3", "/t+", "/t-"},
       t,
       "",
       {"PROBLEM: Only one instance of  /e[n]  may be specified."}},
      {"5 /t+ /t-",
       {"/t+", "/t-", "/87"},
       "",
       f,
       {"PROBLEM: Either  /t+  or  /t-  may be specified but not both."}},
      {"6 /87 /v",
       {"/87", "/v", "/va"},
       "",
       "",
       {"PROBLEM:  /87  may not be specified while viewing, extracting or embedding",
        "          comments, and may be specified with  /b /c /r /r[n] /rx  only."}},
      {"6 /87 /89",
       {"/87", "/89"},
       "",
       "",
       {"PROBLEM:  /87  may not be specified while viewing, extracting or embedding",
        "          comments, and may be specified with  /b /c /r /r[n] /rx  only."}},
      {"6 /87 text",
       {"/87"},
       t,
       "",
       {"PROBLEM:  /87  may not be specified while viewing, extracting or embedding",
        "          comments, and may be specified with  /b /c /r /r[n] /rx  only."}},
      {"6 /87 /x",
       {"/87", "/x"},
       "",
       "",
       {"PROBLEM:  /87  may not be specified while viewing, extracting or embedding",
        "          comments, and may be specified with  /b /c /r /r[n] /rx  only."}},
      {"7 /v /va",
       {"/v", "/va"},
       "",
       "",
       {"PROBLEM: Only one of  /v  /v[n]  or  /va  may be specified."}},
      {"7 /v2 /va",
       {"/v2", "/va", "/m"},
       "",
       "",
       {"PROBLEM: Only one of  /v  /v[n]  or  /va  may be specified."}},
      {"7 /v /v3",
       {"/v", "/v3"},
       "",
       "",
       {"PROBLEM: Only one of  /v  /v[n]  or  /va  may be specified."}},
      {"8 two /v",
       {"/v", "/v", "/x", "/x1"},
       "",
       "",
       {"PROBLEM: Only one instance of  /v[n]  may be specified."}},
      {"8 /v2 /v3",
       {"/v2", "/v3"},
       "",
       "",
       {"PROBLEM: Only one instance of  /v[n]  may be specified."}},
      {"9 /m with /x only",
       {"/m", "/x"},
       "",
       "",
       {"PROBLEM:  /m  may be specified only in association with  /v  /v[n]  or  /va."}},
      {"10 /x /x2",
       {"/x", "/x2", "/r", "/rx"},
       "",
       "",
       {"PROBLEM: Either  /x  or  /x[n]  may be specified but not both."}},
      {"11 two /x",
       {"/x3", "/x4"},
       "",
       "",
       {"PROBLEM: Only one instance of  /x[n]  may be specified."}},
      {"12 /r /r2",
       {"/r", "/r2"},
       "",
       "",
       {"PROBLEM: Only one of  /r  /r[n]  or  /rx  may be specified."}},
      {"12 /rx /r",
       {"/rx", "/r"},
       "",
       "",
       {"PROBLEM: Only one of  /r  /r[n]  or  /rx  may be specified."}},
      {"12 /r4 /rx",
       {"/r4", "/rx"},
       "",
       "",
       {"PROBLEM: Only one of  /r  /r[n]  or  /rx  may be specified."}},
      {"13 two /r",
       {"/r", "/r"},
       "",
       "",
       {"PROBLEM: Only one instance of  /r[n]  may be specified."}},
      {"view, extract and remove together", {"/v2", "/x", "/r3", "/m", "/b", "/c"}, "", "", {}},
      {"/e- with /e[n] and a text", {"/e-", "/e4", "/s", "/t-"}, t, "", {}},
      {"/87 with /r", {"/87", "/r"}, "", "", {}},
      {"/89 with anything", {"/89", "/va", "/x", "/rx", "/e"}, t, "", {}},
      {"text file alone", {}, "", f, {}},
  };
  for (const ConflictCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"pic"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    const Parsed p = parse(args, c.quotedText, c.textFileName);
    // An empty message means accepted, so the run must go on and, by the comparison below, leave
    // the screen empty.
    EXPECT_EQ(!c.message.empty(), p.ended);
    std::vector<std::string> expected;
    if (!c.message.empty()) expected.push_back("");
    expected.insert(expected.end(), c.message.begin(), c.message.end());
    EXPECT_EQ(expected, p.lines);
  }
}

// The number of comments found is lower than a number asked for in the switches. The request is
// the part of the message that tells which action failed.
struct TooHighCase {
  const char* name;
  std::vector<std::string> switches;
  int found;
  bool overProgressLine;
  const char* request;
};

TEST(ReportNumberTooHigh, ReplacesTheProgressLineOnlyForTheFirstRequest) {
  // Requests are served in the order view, extract, remove. In "view first" both 5 and 6 exceed 4,
  // and the view is reported. In "extract, nothing viewed" the later /r1 does not matter, so the
  // extraction is still the first request.
  const TooHighCase cases[] = {
      {"view first", {"/v5", "/x6"}, 4, true, "to view"},
      {"extract, nothing viewed", {"/x5", "/r1"}, 2, true, "to extract"},
      {"remove alone", {"/r3"}, 2, true, "to remove"},
      {"extract after /va", {"/va", "/x5"}, 2, false, "to extract"},
      {"extract after /v1", {"/v1", "/x5"}, 2, false, "to extract"},
      {"remove after extract", {"/x1", "/r8"}, 2, false, "to remove"},
      {"remove after /va", {"/va", "/r8"}, 7, false, "to remove"},
  };
  for (const TooHighCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"pic"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    MemoryConsole console;
    gifscrib::Run run(console, args);
    // The report reads the parsed switches to tell whether an earlier request has already been
    // served, so parsing has to come first.
    parseSwitches(run);
    // A search has left its header and progress line; the cursor is below them.
    console.writeLine("Searching ...");
    console.writeLine("Examining ...");
    EXPECT_THROW(reportNumberTooHigh(run, c.found), RunEnd);
    const std::string message = "PROBLEM: Comment number " + std::string(c.request) +
                                " exceeds number (" + std::to_string(c.found) +
                                ") of comments present.";
    // For the first request "Examining ..." is replaced by the message. After an earlier request
    // that line stays, and a blank line separates it from the message.
    const std::vector<std::string> expected =
        c.overProgressLine
            ? std::vector<std::string>{"Searching ...", message}
            : std::vector<std::string>{"Searching ...", "Examining ...", "", message};
    EXPECT_EQ(expected, consoleLines(console));
    // Column 1 shows that the message was finished with a line end.
    EXPECT_EQ(1, console.cursorColumn());
  }
}

}  // namespace
}  // namespace gifscrib
