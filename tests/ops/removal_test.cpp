/*
 * Checks how a comment is cut off the end of a GIF or blanked in place, and what the user sees and
 * is asked on the way. Fixtures pair the GIF bytes with the offsets a search would record, and the
 * tests copy these into the run by hand, so removeComments works without a search; drawSearch puts
 * up the screen that a search leaves. Expected bytes come from small helpers that redo the change
 * in memory. The later tests call the erasing, preview and prompt steps directly.
 */
#include "ops/removal.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/gif_builder.h"
#include "support/run_on_file.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::RunOnFile;
using test::TempDir;

using Lines = std::vector<std::string>;

const char kSearchHeader[] = "Searching for last comment in PIC.GIF (Spacebar aborts) ...";
const char kTruncateHeader[] =
    "ATTENTION! About to TRUNCATE specified GIF file from comment beginning:";
const char kEraseHeader[] = "ATTENTION! About to ERASE comment beginning:";
const char kQuestion[] = "Press  y  to continue or any other key to abort.";

// A GIF file with comments, and where each one lies, as the searches would record them.
struct Fixture {
  Bytes bytes;
  std::vector<CommentSpot> spots;
};

// Reads each offset off the builder's size: the size before a comment is its start, and the size
// after it minus one is its last byte, the zero terminator. A comment "hello" starting at 100
// takes 2 + 1 + 5 + 1 bytes and so ends at 108. The bytes in after go in as they stand and may
// hold more than a trailer.
Fixture fixture(const std::vector<std::string>& comments, const Bytes& after) {
  GifBuilder g;
  g.header().image();
  Fixture f;
  for (const std::string& text : comments) {
    CommentSpot spot;
    spot.startOffset = static_cast<std::int64_t>(g.size());
    g.comment(text);
    spot.endOffset = static_cast<std::int64_t>(g.size()) - 1;
    // An empty text counts as blank too, since nothing other than white space is found in it.
    spot.blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    f.spots.push_back(spot);
  }
  g.raw(after);
  f.bytes = g.bytes();
  return f;
}

// What the search leaves on the screen: an empty line, its header and progress line.
void drawSearch(Console& con) {
  con.lineEnd();
  con.writeLine(kSearchHeader);
  con.writeLine("Examining specified GIF file:  89-100 %");
}

// Skips the two bytes that introduce the comment, then goes from size byte to size byte, filling
// the data between them with spaces until a size of 0. For "hello" starting at 100, the size 5 is
// at 102, 103 to 107 are filled, and 108 holds the 0. The spot must point at a complete comment,
// as only that 0 ends the loop.
Bytes erased(Bytes bytes, const CommentSpot& spot) {
  std::size_t at = static_cast<std::size_t>(spot.startOffset) + 2;
  while (bytes[at] != 0) {
    const std::size_t n = bytes[at];
    std::fill_n(bytes.begin() + static_cast<long>(at) + 1, n, 0x20);
    at += n + 1;
  }
  return bytes;
}

struct LastCase {
  const char* name;
  Fixture gif;
  // Set by hand for each case; true leads to truncation, false to erasing in place or to the note
  // on a blank comment.
  bool beforeTrailer;
  std::function<void(RunSettings&)> settings;
  std::vector<int> keys;
  std::function<Bytes(const Fixture&)> result;
  Lines screen;  // below the search header
};

// Everything from the comment's first byte on is dropped, whatever followed it, and a single
// trailer byte closes the file again.
Bytes truncatedAtLast(const Fixture& f) {
  Bytes out(f.bytes.begin(), f.bytes.begin() + f.spots.back().startOffset);
  out.push_back(0x3B);
  return out;
}
Bytes unchanged(const Fixture& f) { return f.bytes; }
Bytes lastErased(const Fixture& f) { return erased(f.bytes, f.spots.back()); }
void rx(RunSettings& s) { s.removeNoPrompt = 1; }
void r(RunSettings& s) { s.removeLast = 1; }

TEST(RemoveLastComment, FollowsTheTableOfWays) {
  const Fixture atEnd = fixture({"first", "hello"}, {0x00, 0x3B, 0x1A, 0x1A, 0x00});
  const Fixture beforeImage = fixture({"hello"}, GifBuilder().image().trailer().bytes());
  const Fixture blankBeforeImage = fixture({"  \r\n "}, GifBuilder().image().trailer().bytes());
  const Fixture blankAtEnd = fixture({"   "}, {0x3B});
  const LastCase cases[] = {
      {"/rx truncates without asking",
       atEnd,
       true,
       rx,
       {},
       truncatedAtLast,
       {"PIC.GIF truncated from start of Last Comment."}},
      {"/r truncates after y",
       atEnd,
       true,
       r,
       {'y'},
       truncatedAtLast,
       {kTruncateHeader, "", "hello", "", kQuestion,
        "PIC.GIF truncated from start of Last Comment."}},
      {"/r truncates a blank comment too",
       blankAtEnd,
       true,
       r,
       {'Y'},
       truncatedAtLast,
       {kTruncateHeader, "", "", "", kQuestion, "PIC.GIF truncated from start of Last Comment."}},
      {"/r erases after Y when more follows",
       beforeImage,
       false,
       r,
       {'Y'},
       lastErased,
       {kEraseHeader, "", "hello", "", kQuestion,
        "Last comment erased (unsafe to remove by truncation)."}},
      {"/rx erases without asking",
       beforeImage,
       false,
       rx,
       {},
       lastErased,
       {"Last comment erased (unsafe to remove by truncation)."}},
      {"/r on a blank comment only says so",
       blankBeforeImage,
       false,
       r,
       {'y'},
       unchanged,
       {"NOTE: The Last Comment is already blank and unsafe to remove by truncation."}},
      {"/rx on a blank comment only says so",
       blankBeforeImage,
       false,
       rx,
       {},
       unchanged,
       {"NOTE: The Last Comment is already blank and unsafe to remove by truncation."}},
      {"n aborts",
       atEnd,
       true,
       r,
       {'n'},
       unchanged,
       {kTruncateHeader, "", "hello", "", kQuestion, "Abort chosen."}},
      {"an extended key aborts",
       beforeImage,
       false,
       r,
       {0, 0x48},
       unchanged,
       {kEraseHeader, "", "hello", "", kQuestion, "Abort chosen."}},
      {"after a view the first line follows an empty line",
       beforeImage,
       false,
       [](RunSettings& s) {
         s.removeNoPrompt = 1;
         s.viewLast = 1;
       },
       {},
       lastErased,
       {"Examining specified GIF file:  89-100 %", "",
        "Last comment erased (unsafe to remove by truncation)."}},
  };
  for (const LastCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", c.gif.bytes);
    RunOnFile o("PIC.GIF");
    c.settings(o.run.settings);
    o.run.lastComment = c.gif.spots.back();
    // Has to follow the copy of the spot, which would overwrite it.
    o.run.lastComment.beforeTrailer = c.beforeTrailer;
    for (int k : c.keys) o.console.pushKeys({k});
    drawSearch(o.console);
    removeComments(o.run);
    EXPECT_EQ(c.result(c.gif), dir.read("PIC.GIF"));
    Lines expected = {"", kSearchHeader};
    expected.insert(expected.end(), c.screen.begin(), c.screen.end());
    EXPECT_EQ(expected, o.lines());
    EXPECT_EQ(c.screen.back() == "Abort chosen.", o.run.removalAborted);
  }
}

struct NumberCase {
  const char* name;
  int number;
  std::vector<std::string> comments;
  std::function<void(RunSettings&)> settings;
  std::vector<int> keys;
  Lines screen;
};

// A number below the count erases that comment or notes that it is blank. The last number changes
// no bytes: it sets removeLast and announces this, so that the last-comment removal can take over.
TEST(RemoveNumberedComment, ErasesNotesOrHandsOver) {
  const std::vector<std::string> five = {"one", "two", "three", "four", "five"};
  const NumberCase cases[] = {
      {"/r2 of five erases comment 2",
       2,
       five,
       [](RunSettings&) {},
       {'y'},
       {kEraseHeader, "", "two", "", kQuestion,
        "Comment #2 erased (unsafe to remove by truncation)."}},
      {"/r3 of three hands over",
       3,
       {"one", "two", "three"},
       [](RunSettings&) {},
       {},
       {"ATTENTION: The comment specified is the LAST COMMENT ..."}},
      {"/r2 on a blank comment",
       2,
       {"one", " \t ", "three"},
       [](RunSettings&) {},
       {},
       {"NOTE: Comment #2 is already blank and unsafe to remove by truncation."}},
      {"after an extraction the first line follows an empty line",
       2,
       five,
       [](RunSettings& s) { s.extractNumber = 1; },
       {'n'},
       {"Examining specified GIF file:  89-100 %", "", kEraseHeader, "", "two", "", kQuestion,
        "Abort chosen."}},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Fixture f = fixture(c.comments, GifBuilder().image().trailer().bytes());
    dir.write("PIC.GIF", f.bytes);
    RunOnFile o("PIC.GIF");
    o.run.settings.removeNumber = static_cast<std::uint8_t>(c.number);
    c.settings(o.run.settings);
    // The table counts comments from 1, so fixture spot 0 goes to entry 1.
    for (std::size_t i = 0; i < f.spots.size(); ++i) o.run.commentTable.spots[i + 1] = f.spots[i];
    o.run.commentTable.commentsFound = static_cast<std::uint8_t>(f.spots.size());
    for (int k : c.keys) o.console.pushKeys({k});
    drawSearch(o.console);
    removeComments(o.run);

    const bool erases = c.screen.back().find("erased") != std::string::npos;
    EXPECT_EQ(erases ? erased(f.bytes, f.spots[static_cast<std::size_t>(c.number) - 1]) : f.bytes,
              dir.read("PIC.GIF"));
    Lines expected = {"", kSearchHeader};
    expected.insert(expected.end(), c.screen.begin(), c.screen.end());
    EXPECT_EQ(expected, o.lines());
    // removeLast is set exactly when the number equals the count, as with 3 of three.
    EXPECT_EQ(c.number == static_cast<int>(c.comments.size()), o.run.settings.removeLast == 1);
  }
}

// A comment longer than one read keeps its sub-block sizes; every data byte is a space.
TEST(EraseComment, BlanksEveryDataByteOfALongComment) {
  TempDir dir;
  const Fixture f = fixture({std::string(70000, 'q')}, GifBuilder().image().trailer().bytes());
  dir.write("PIC.GIF", f.bytes);
  RunOnFile o("PIC.GIF");
  {
    // eraseComment works under a guard that its caller owns and commits; the block ends the guard
    // before the file is read back.
    ChangeGuard change(*o.run.gifFile);
    eraseComment(o.run, f.spots[0], change);
    change.commit();
  }
  // A comment of as many spaces has the same sub-block sizes, so comparing whole files also shows
  // that no size byte was touched.
  EXPECT_EQ(fixture({std::string(70000, ' ')}, GifBuilder().image().trailer().bytes()).bytes,
            dir.read("PIC.GIF"));
}

struct PreviewCase {
  const char* name;
  std::string data;
  Lines screen;
  int cursorRow;  // where the question would follow
  int bells;
};

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

std::string shortLines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

// The preview stops after ten lines or 255 characters. If the cut falls inside a line, the row in
// progress is cleared: 300 characters would fill three rows of 80 and 15 columns of a fourth, and
// only the three rows stay. Exactly 255 characters keep the row of 15, as nothing is cut.
TEST(ShowCommentPreview, RendersControlBytesAndStopsAtItsLimits) {
  // In the wrapped case 85 characters leave 5 on the second row; the CR goes back to its first
  // column and ab replaces two of them, giving abxxx. In the cut case 254 characters and the CR
  // make 255, so the LF falls past the limit, but the last row of 254 - 240 = 14 stays because the
  // CR has ended it. Strings are split after a hex escape where the next letter is a hex digit,
  // which would otherwise join the escape.
  const PreviewCase cases[] = {
      {"TAB is eight spaces, BEL beeps, BS is skipped",
       "a\tb\x07"
       "c\bd",
       {"a        bcd"},
       2,
       1},
      {"CR LF ends a line", "ab\r\ncd", {"ab", "cd"}, 3, 0},
      {"LF alone ends a line", "ab\ncd", {"ab", "cd"}, 3, 0},
      {"each CR of a run is a line break", "abc\r\r\rd", {"abc", "", "", "d"}, 5, 0},
      {"CR on an empty line only returns", "ab\n\rcd", {"ab", "cd"}, 3, 0},
      {"a TAB counts as text for the CR", "\t\rb", {"", "b"}, 3, 0},
      {"a BEL does not", "\x07\rb", {"b"}, 2, 1},
      {"CR on a wrapped line only returns",
       repeat('x', 85) + "\rab",
       {repeat('x', 80), "abxxx"},
       3,
       0},
      {"a last CR ends the preview", "abc\r", {"abc"}, 2, 0},
      {"twenty short lines show ten",
       shortLines(20),
       {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8", "line 9",
        "line 10"},
       11,
       0},
      {"255 characters show whole",
       repeat('x', 255),
       {repeat('x', 80), repeat('x', 80), repeat('x', 80), repeat('x', 15)},
       5,
       0},
      {"300 characters drop the part of the cut line",
       repeat('x', 300),
       {repeat('x', 80), repeat('x', 80), repeat('x', 80)},
       4,
       0},
      {"a cut after CR before LF still ends the line",
       repeat('x', 254) + "\r\nmore",
       {repeat('x', 80), repeat('x', 80), repeat('x', 80), repeat('x', 14)},
       5,
       0},
      {"nothing to show", "", {}, 2, 0},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunOnFile o;
    // The caller hands over one byte more than can be shown.
    const Bytes data(c.data.begin(),
                     c.data.begin() + static_cast<long>(std::min<std::size_t>(c.data.size(), 256)));
    showCommentPreview(o.console, data);
    EXPECT_EQ(c.screen, o.lines());
    // Whatever was shown, the cursor ends at the start of a fresh row; even empty data moves it to
    // row 2.
    EXPECT_EQ(c.cursorRow, o.console.cursorRow());
    EXPECT_EQ(1, o.console.cursorColumn());
    EXPECT_EQ(c.bells, o.console.bellCount());
  }
}

TEST(CommentDataStart, JoinsSubBlocksUpToTheLimit) {
  TempDir dir;
  GifBuilder g;
  g.header();
  CommentSpot spot;
  spot.startOffset = static_cast<std::int64_t>(g.size());
  // The sub-blocks hold 4, 4 and 255 bytes, 263 in all. The CR and LF of one line end lie in
  // different sub-blocks, so a limit of 6 has to cross the boundary without picking up the size
  // byte.
  g.commentBlocks({"abc\r", "\ndef", repeat('z', 255)}).trailer();
  dir.write("PIC.GIF", g.bytes());
  RunOnFile o("PIC.GIF");
  EXPECT_EQ(Bytes({'a', 'b', 'c', 0x0D, 0x0A, 'd'}), commentDataStart(*o.run.gifFile, spot, 6));
  EXPECT_EQ(263u, commentDataStart(*o.run.gifFile, spot, 1000).size());

  o.console.pushKeys({'y'});
  ASSERT_TRUE(confirmRemoval(o.run, spot, RemovalWay::erase));
  // Index 0 is the header and 1 an empty line, so the preview starts at 2; def and 77 of the z
  // fill the 80 columns of the next row.
  const Lines screen = o.lines();
  ASSERT_GE(screen.size(), 4u);
  EXPECT_EQ("abc", screen[2]);  // CR then LF in the next sub-block: one line break
  EXPECT_EQ("def" + repeat('z', 77), screen[3]);
}

// On a console that shows UTF-8, a comment that is UTF-8 text previews as its
// characters, its limit counting columns; the file is left as it was.
TEST(ConfirmRemoval, PreviewsUtf8TextAsCharactersByColumns) {
  const std::string wide = "\xe6\xbc\xa2";  // two columns
  std::string wide200;
  for (int i = 0; i < 200; ++i) wide200 += wide;
  // The character is three bytes long but two columns wide, so a full row of 80 columns is 40
  // characters, or 120 bytes.
  const std::string wide40 = wide200.substr(0, 40 * wide.size());
  struct Case {
    const char* name;
    std::string text;
    Lines preview;
  };
  const Case cases[] = {
      {"accents and a line end",
       "Gr\xc3\xbc\xc3\x9f"
       "e\r\nK\xc3\xb6ln",
       {"Gr\xc3\xbc\xc3\x9f"
        "e",
        "K\xc3\xb6ln"}},
      {"a mark goes with its letter, an override is a stand-in",
       "e\xcc\x81\xe2\x80\xae!",
       {"e\xcc\x81\xef\xbf\xbd!"}},
      // 127 wide characters fill 254 columns and the 128th would pass 255: the rows of
      // 40, and the partly shown fourth row is cleared.
      {"255 columns of wide characters", wide200, {wide40, wide40, wide40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Fixture f = fixture({c.text}, {0x3B});
    dir.write("PIC.GIF", f.bytes);
    RunOnFile o("PIC.GIF");
    o.console.setShowsUnicode(true);
    o.console.pushKeys({'n'});
    EXPECT_FALSE(confirmRemoval(o.run, f.spots[0], RemovalWay::erase));
    // For a preview of two rows, 3 and 4, the empty row, question and answer take 5 to 7 and the
    // cursor stands on 8, so 8 - 4 gives the last preview row.
    Lines shown;
    // Header, empty row, the preview, an empty row, the question and the answer.
    for (int row = 3; row <= o.console.cursorRow() - 4; ++row) {
      shown.push_back(o.console.rowGlyphs(row));
    }
    EXPECT_EQ(c.preview, shown);
    EXPECT_EQ(f.bytes, dir.read("PIC.GIF"));
  }
}

}  // namespace
}  // namespace gifscrib
