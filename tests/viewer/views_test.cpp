/*
 * Checks what the user sees when comments of a GIF are requested for viewing: the header lines and
 * sentences, the layout in the line store, and the choice between listing on the screen and
 * opening the viewer. ViewRun writes a GIF, fills in the search results by hand instead of
 * searching, and puts a progress line on the console; view() then sets the switches and calls
 * viewRequestedComments. Tests compare the screen from row 3 on, or the store itself where the
 * text is too long for the screen. PresentLines tests look at the last step, from store to screen.
 */
#include "viewer/views.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "viewer/viewer_fixture.h"

namespace gifscrib::test {
namespace {

enum class View { last, numbered, all };

// The length 6 is needed so that the zero byte at the end counts as one of the blank characters;
// without it the string would stop there. An empty text has no other character either and is
// blank.
bool blankText(const std::string& text) {
  return text.find_first_not_of(std::string(" \t\r\n\x1a\0", 6)) == std::string::npos;
}

// A run with PIC.GIF holding these comments, the search results filled in as the
// searches leave them, and a search's progress line on row 2 of the screen.
struct ViewRun : ViewerFixture {
  ViewRun(const std::vector<std::string>& comments, int rows = 25) : ViewerFixture(80, rows) {
    GifBuilder gif;
    gif.header();
    CommentTable& table = run.commentTable;
    for (const std::string& text : comments) {
      CommentSpot spot;
      // Taken before the comment is added, so it is the offset of the comment's first byte. The
      // header ends at 13, and a comment with three characters takes seven bytes, which gives 13,
      // 20 and 27 for "one", "two" and "three".
      spot.startOffset = static_cast<std::int64_t>(gif.size());
      spot.blank = blankText(text) ? 1 : 0;
      gif.comment(text);
      // Spots are numbered from 1 and stop at 10, where a count of 10 stands for more than nine.
      // lastComment is set for every comment, so it stays right when the table is full: with 11
      // comments it is the eleventh.
      if (table.commentsFound < 10) table.spots[++table.commentsFound] = spot;
      run.lastComment = spot;
    }
    openGif(gif.trailer());
    run.settings.gifName = "PIC.GIF";
    // The empty first row puts the search text on row 2 and "100%" on row 3, with the cursor on
    // row 4. The views write over the row above the cursor, which is why shown() starts at row 3.
    console.lineEnd();
    console.writeLine("Searching for all comments in PIC.GIF (Spacebar aborts) ... ");
    console.write("100%");
    console.lineEnd();
  }

  void view(View kind, int number, bool mark) {
    RunSettings& s = run.settings;
    s.viewSwitches = 1;
    s.viewLast = kind == View::last;
    // The number is set back to 0 for the other kinds, so that just one kind of view is requested
    // at a time.
    s.viewNumber = static_cast<std::uint8_t>(kind == View::numbered ? number : 0);
    s.viewAll = kind == View::all;
    s.markPositions = mark;
    viewRequestedComments(run);
  }

  // The screen from the progress line's row on, trailing empty rows dropped.
  std::vector<std::string> shown() const {
    std::vector<std::string> rows;
    for (int r = 3; r <= console.rows(); ++r) rows.push_back(console.rowText(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

struct ViewCase {
  const char* name;
  View kind;
  int number;
  bool mark;
  std::vector<std::string> comments;
  std::vector<std::string> shown;
};

const std::vector<std::string> kOneTwoThree = {"one", "two", "three"};  // at 13, 20, 27

// Each request appears with and without marked positions, and for blank comments too. A blank last
// comment asked for by number is called the Last Comment only when positions are marked. The table
// copies kOneTwoThree while it is being initialized, so that constant has to stay above it in this
// file.
const ViewCase kViewCases[] = {
    {"last", View::last, 0, false, {"hello"}, {"The Last Comment in PIC.GIF reads:", "", "hello"}},
    {"last, marked",
     View::last,
     0,
     true,
     {"hello"},
     {"The Last Comment (@13) in PIC.GIF reads:", "", "hello"}},
    {"last, blank",
     View::last,
     0,
     false,
     {"one", " "},
     {"The Last Comment in PIC.GIF is completely blank."}},
    {"last, blank, marked",
     View::last,
     0,
     true,
     {"one", " "},
     {"The Last Comment (@20) in PIC.GIF is completely blank."}},
    {"numbered",
     View::numbered,
     2,
     false,
     kOneTwoThree,
     {"COMMENT #2 in PIC.GIF reads:", "", "two"}},
    {"numbered, marked",
     View::numbered,
     2,
     true,
     kOneTwoThree,
     {"COMMENT #2 (@20) in PIC.GIF reads:", "", "two"}},
    {"numbered last",
     View::numbered,
     3,
     false,
     kOneTwoThree,
     {"COMMENT #3 (the Last Comment) in PIC.GIF reads:", "", "three"}},
    {"numbered last, marked",
     View::numbered,
     3,
     true,
     kOneTwoThree,
     {"COMMENT #3 (the Last Comment, @27) in PIC.GIF reads:", "", "three"}},
    {"numbered last, blank",
     View::numbered,
     3,
     false,
     {"one", "two", "\r\n"},
     {"Comment #3 is completely blank."}},
    {"numbered last, blank, marked",
     View::numbered,
     3,
     true,
     {"one", "two", "\r\n"},
     {"Comment #3 (the Last Comment, @27) is completely blank."}},
    {"numbered, blank",
     View::numbered,
     2,
     false,
     {"one", " ", "three"},
     {"Comment #2 is completely blank."}},
    {"numbered, blank, marked",
     View::numbered,
     2,
     true,
     {"one", " ", "three"},
     {"Comment #2 (@20) is completely blank."}},
    {"all, one",
     View::all,
     0,
     false,
     {"hello"},
     {"PIC.GIF contains this Comment only:", "", "hello"}},
    {"all, one, marked",
     View::all,
     0,
     true,
     {"hello"},
     {"PIC.GIF contains this Comment (@13) only:", "", "hello"}},
    {"all, one blank",
     View::all,
     0,
     false,
     {""},
     {"The single comment in PIC.GIF is completely blank."}},
    {"all, one blank, marked",
     View::all,
     0,
     true,
     {" "},
     {"The single comment (@13) in PIC.GIF is completely blank."}},
    {"all, two",
     View::all,
     0,
     false,
     {"one", "two"},
     {"PIC.GIF contains 2 comments:", "", "COMMENT #1 reads:", "", "one", "", "",
      "COMMENT #2 reads:", "", "two"}},
    {"all, two, marked",
     View::all,
     0,
     true,
     {"one", " "},
     {"PIC.GIF contains 2 comments:", "", "COMMENT #1 (@13) reads:", "", "one", "", "",
      "COMMENT #2 (@20) is completely blank."}},
};

TEST(ViewRequestedComments, HeaderLinesAndSentences) {
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.name);
    ViewRun v(c.comments);
    v.view(c.kind, c.number, c.mark);
    EXPECT_EQ(c.shown, v.shown());
    // No key read means that the viewer was never opened. Each case must therefore stay short
    // enough to be listed on 25 rows.
    EXPECT_TRUE(v.console.moments.empty());  // listed inline, no viewer
  }
}

TEST(ViewAllComments, LaysOutEachCommentUnderItsHeader) {
  // 0x1A counts as blank for the blank test but is placed as a character by the loader.
  ViewRun v({"one", "\x1a", "three\r\nfour"}, 50);
  // The listing has 16 lines, too many to stay inline on 25 rows, hence the 50 rows above. The
  // offsets follow from the sizes: 13 + 7 = 20 for the second comment, and its single character
  // makes it five bytes long, so the third is at 25.
  v.view(View::all, 0, true);
  const std::vector<std::string> expected = {"PIC.GIF contains 3 comments:",
                                             "",
                                             "COMMENT #1 (@13) reads:",
                                             "",
                                             "one",
                                             "",
                                             "",
                                             "COMMENT #2 (@20) is completely blank.",
                                             "",
                                             "\x1a",
                                             "",
                                             "",
                                             "COMMENT #3 (@25) reads:",
                                             "",
                                             "three",
                                             "four"};
  EXPECT_EQ(expected, v.shown());
}

TEST(ViewAllComments, MoreThanNineShowsTheFirstNine) {
  std::vector<std::string> comments;
  for (int i = 1; i <= 11; ++i) comments.push_back("text " + std::to_string(i));
  ViewRun v(comments);
  v.view(View::all, 0, false);
  EXPECT_EQ("PIC.GIF contains more than nine comments:", trimmed(v.run.viewer.lines[1].text()));
  EXPECT_EQ("(Comments #1 through #9 only, are displayed)", trimmed(v.run.viewer.lines[2].text()));
  EXPECT_TRUE(v.run.viewer.lines[3].isBlank());
  for (int j = 1; j <= 9; ++j) {
    SCOPED_TRACE(j);
    const int header = 4 + (j - 1) * 5;
    EXPECT_EQ("COMMENT #" + std::to_string(j) + " reads:",
              trimmed(v.run.viewer.lines[header].text()));
    EXPECT_EQ("text " + std::to_string(j), trimmed(v.run.viewer.lines[header + 2].text()));
  }
  EXPECT_EQ(47, v.run.viewer.viewerLineCount);  // the 46 lines and one blank below them
  // The tenth and eleventh comments must leave no trace, so the rest of the store is checked up to
  // its limit of 700 lines.
  for (int line = 48; line <= 700; ++line) EXPECT_TRUE(v.run.viewer.lines[line].isBlank()) << line;
}

TEST(ViewAllComments, StopsLoadingAtTheLineLimit) {
  std::string long1;
  for (int i = 0; i < 690; ++i) long1 += "a\n";  // lines 5 to 694
  ViewRun v({long1, "two", "three"});
  v.view(View::all, 0, false);
  const ViewerRecords& r = v.run.viewer;
  EXPECT_EQ("COMMENT #2 reads:", trimmed(r.lines[697].text()));
  EXPECT_EQ("two", trimmed(r.lines[699].text()));
  EXPECT_EQ(700, r.viewerLineCount);
  for (int line = 1; line <= 701; ++line) {
    EXPECT_EQ(std::string::npos, r.lines[line].text().find("three")) << line;
    EXPECT_EQ(std::string::npos, r.lines[line].text().find("COMMENT #3")) << line;
  }
}

TEST(PresentLines, ListsFewerLinesThanHalfTheScreenInlineAndOpensTheViewerOtherwise) {
  struct Case {
    int textLines;
    View kind;
    bool viewer;
    std::string sentence;
  };
  const Case cases[] = {
      {10, View::last, false, ""},  // 12 store lines on 25 rows: inline
      {11, View::last, true, "Completed viewing comment."},
      {11, View::all, true, "Completed viewing comments."},  // one comment, still plural
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textLines);
    std::string text;
    for (int i = 1; i <= c.textLines; ++i) text += "row " + std::to_string(i) + "\r\n";
    ViewRun v({text});
    // No key is queued, so where the viewer opens, its first read finds the queue empty, and the
    // test counts on the viewer returning from that. A header and a blank line come before the
    // text: 10 rows make 12 store lines and are listed, 11 make 13 and open the viewer.
    v.view(c.kind, 0, false);
    EXPECT_EQ(c.viewer, !v.console.moments.empty());
    if (c.viewer) {
      // The viewer showed the store; afterwards the screen is as before, with the sentence
      // in place of the progress line.
      EXPECT_EQ("row 1", v.console.moments[0].rows[2]);
      // Only the sentence may remain from row 3 on: it has replaced "100%", and neither the
      // viewer's page nor its status row is left behind.
      EXPECT_EQ((std::vector<std::string>{c.sentence}), v.shown());
      EXPECT_EQ("Searching for all comments in PIC.GIF (Spacebar aborts) ...",
                v.console.rowText(2));
      EXPECT_EQ(1, v.console.cursorColumn());
      EXPECT_EQ(4, v.console.cursorRow());
    } else {
      EXPECT_EQ(12u, v.shown().size());
      EXPECT_EQ("row 10", v.shown().back());
    }
  }
}

TEST(PresentLines, InlineListingScrollsTheScreen) {
  ViewRun v({"a\nb\nc\nd\ne\nf\ng\nh\ni\nj"});
  // The fillers take rows 4 to 23, so the new "100%" is on row 24 and the cursor on row 25. Twelve
  // lines written from row 24 on, and the cursor below them, need 11 rows more than there are; the
  // screen scrolls by 11 and the header ends up on row 13.
  for (int i = 0; i < 20; ++i) v.console.writeLine("filler");  // the cursor on the bottom row
  v.console.write("100%");
  v.console.lineEnd();
  v.view(View::last, 0, false);
  EXPECT_EQ("The Last Comment in PIC.GIF reads:", v.console.rowText(13));
  EXPECT_EQ("j", v.console.rowText(24));
  EXPECT_EQ("", v.console.rowText(25));
  EXPECT_EQ(1, v.console.cursorColumn());
  EXPECT_EQ(25, v.console.cursorRow());
}

TEST(PresentLines, InlineListingWrapsAtANarrowWindowAndKeepsAWideCharacterWhole) {
  ViewerFixture f(60, 25);
  f.setStore({"header", std::string(80, 'a')});
  ViewerLine& line = f.run.viewer.lines[2];
  const GlyphId wide = f.console.glyphs().intern("\xe7\x8c\xab", 2);
  // Index 59 is column 60, the last one in this window, so a break after 60 columns would part the
  // character from its tail. The row has to end after 59 columns instead, and both halves open the
  // next row.
  line.glyphs[59] = wide;  // columns 60 and 61
  line.glyphs[60] = kWideTail;
  // presentLines is called directly here, so the limit is set by hand; two store lines are well
  // below 13 and are listed inline.
  f.run.viewer.inlineThreshold = 13;
  f.console.setCursor(1, 3);  // below a progress line on row 2
  presentLines(f.run);
  EXPECT_EQ("header", f.console.rowText(2));
  EXPECT_EQ(std::string(59, 'a'), f.console.rowText(3));
  EXPECT_EQ(wide, f.console.cell(1, 4).glyph);
  EXPECT_EQ(kWideTail, f.console.cell(2, 4).glyph);
  EXPECT_EQ(std::string(21, 'a'), f.console.rowText(4));
  EXPECT_EQ(5, f.console.cursorRow());
}

TEST(ViewRequestedComments, LongNamesAreCutInTheStoreButSentencesWrap) {
  // The name has 81 characters, longer than a store line by itself. It is put in after the
  // constructor has opened PIC.GIF, so it serves as text to show and no file of that name has to
  // exist.
  const std::string name = "C:\\" + std::string(70, 'D') + "\\PIC.GIF";
  ViewRun shown({"hello"});
  shown.run.settings.gifName = name;
  shown.view(View::last, 0, false);
  EXPECT_EQ(("The Last Comment in " + name).substr(0, 80), shown.run.viewer.lines[1].text());

  ViewRun blank({" "});
  blank.run.settings.gifName = name;
  blank.view(View::last, 0, false);
  // A blank comment gives a sentence written straight to the screen, where nothing is cut: its 122
  // characters fill one row of 80 and go on with 42 on the next.
  const std::string sentence = "The Last Comment in " + name + " is completely blank.";
  EXPECT_EQ((std::vector<std::string>{sentence.substr(0, 80), sentence.substr(80)}), blank.shown());
}

TEST(ViewRequestedComments, ANumberAboveTheCommentsFoundEndsTheRun) {
  ViewRun v(kOneTwoThree);
  EXPECT_THROW(v.view(View::numbered, 4, false), RunEnd);
  // Ten comments bring the count to 10, the value for more than nine, while three comments give an
  // exact count that the number 4 can be held against.
  ViewRun more({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  more.view(View::numbered, 9, false);  // "more than nine" lets every number through
  EXPECT_EQ("COMMENT #9 in PIC.GIF reads:", more.shown().at(0));
}

}  // namespace
}  // namespace gifscrib::test
