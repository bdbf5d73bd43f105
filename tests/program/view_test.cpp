// The views as the whole program shows them, run in-process on a memory console.
#include <gtest/gtest.h>

#include <optional>

#include "driver/main_sequence.h"
#include "support/corpus.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "viewer/viewer_fixture.h"

namespace gifscrib::test {
namespace {

// Every line ends in CR LF, the last one included, so a listing of this text closes with a line
// break of its own. The numbers make each line identifiable after scrolling or cutting.
std::string lines(int count, const std::string& word) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += word + " " + std::to_string(i) + "\r\n";
  return text;
}

TEST(ViewProgram, BlankLastCommentIsOneSentenceInPlaceOfTheProgress) {
  TempDir dir;
  dir.write("PIC.GIF",
            GifBuilder().header().comment("text").image().comment("  \r\n").trailer().bytes());
  const ProgramRun r = runProgram({"pic", "/v"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(
      (std::vector<std::string>{"", "Searching for last comment in PIC.GIF (Spacebar aborts) ...",
                                "The Last Comment in PIC.GIF is completely blank."}),
      r.lines());
}

TEST(ViewProgram, NumberedCommentWithItsPositionListedInline) {
  TempDir dir;
  dir.write("PIC.GIF",
            GifBuilder().header().comment("one").comment("two\r\nlines").trailer().bytes());
  // The position is a file offset counted from 0: 13 bytes of header, then 7 for the first comment
  // (two to introduce it, a length, "one" and the closing zero), which puts the second at 20.
  const ProgramRun r = runProgram({"pic", "/v2", "/m"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ((std::vector<std::string>{
                "", "Searching for all comments in PIC.GIF (Spacebar aborts) ...",
                "COMMENT #2 (the Last Comment, @20) in PIC.GIF reads:", "", "two", "lines"}),
            r.lines());
}

// Keys the user presses once the viewer shows: the search, which only polls, sees none.
class KeysAfterTheSearch : public WatchedConsole {
 public:
  // The keys are queued before the run starts, so without this override the search would find one
  // waiting and could take it for an abort. Reading a key is not affected, and the viewer still
  // receives them in order.
  bool keyWaiting() override { return false; }
};

TEST(ViewProgram, AllCommentsInTheViewerLeaveOnlyTheCompletionLine) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder()
                           .header()
                           .comment(lines(20, "first"))
                           .image()
                           .comment(lines(20, "second"))
                           .trailer()
                           .bytes());
  KeysAfterTheSearch console;
  // F opens the search prompt, the text and 13 (Enter) complete it, and r repeats the search. The
  // pair 0, 0x51 is PgDn as an extended key, and 27 (Esc) leaves the viewer. That makes 14 codes,
  // one for each recorded moment.
  console.pushKeys({'F'});
  console.pushText("second 1");
  console.pushKeys({13, 'r', 0, 0x51, 27});
  EXPECT_EQ(0, runGifscrib(console, {"pic", "/va"}));

  const auto& m = console.moments;
  ASSERT_EQ(14u, m.size());  // page, 8 + 1 prompt keys, page, PgDn's two codes, page
  EXPECT_EQ("PIC.GIF contains 2 comments:", m[0].rows[0]);
  // The title, an empty line, the heading of comment #1 and another empty line take the first four
  // rows.
  EXPECT_EQ("first 1", m[0].rows[4]);
  // Rows 0 to 23 hold text and row 24 the status line, so a page shows 24 lines. Only the first 12
  // characters are compared, which covers the line range.
  EXPECT_EQ(" Ln 1-24    ", m[0].rows[24].substr(0, 12));
  // "second 1" is on store line 29: the page moves to show seven lines above it.
  EXPECT_EQ(" Ln 22-45   ", m[10].rows[24].substr(0, 12));
  EXPECT_EQ("second 1", m[10].rows[7]);
  EXPECT_EQ(0x7F, m[10].at(1, 8).attr);
  // R goes on to "second 10", still on the page.
  EXPECT_EQ("second 10", m[11].rows[16]);
  // Column 8 is the last character of the match, the "1" of "second 10". The earlier match has to
  // lose its highlight at the same time.
  EXPECT_EQ(0x7F, m[11].at(8, 17).attr);
  EXPECT_EQ(0x07, m[11].at(1, 8).attr);
  EXPECT_EQ(" Ln 26-49   ", m[13].rows[24].substr(0, 12));

  // Afterwards the screen is as it was when the viewer started.
  EXPECT_EQ("Searching for all comments in PIC.GIF (Spacebar aborts) ...", console.rowText(2));
  EXPECT_EQ("Completed viewing comments.", console.rowText(3));
  // Nothing of the viewer's pages may remain below the completion line.
  for (int row = 4; row <= 25; ++row) EXPECT_EQ("", console.rowText(row)) << row;
  EXPECT_FALSE(console.cursorShape() & kCursorOffBit);
}

TEST(ViewProgram, ANumberAboveTheCommentsFoundIsAProblem) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().comment("one").comment("two").trailer().bytes());
  const ProgramRun r = runProgram({"pic", "/v3"});
  EXPECT_EQ(1, r.exitCode);
  ASSERT_FALSE(r.lines().empty());
  // Position 0 means that the line starts with the message; the rest of its wording is left open.
  EXPECT_EQ(0u, r.lines().back().find("PROBLEM: Comment number ")) << r.lines().back();
}

// A run whose screen is a transcript: the views write their text out, no viewer pages.
std::string transcriptOf(const std::vector<std::string>& args, int& exitCode) {
  std::string text;
  auto console = std::make_unique<MemoryConsole>();
  // The callback collects each piece in the local string by reference, so that string has to
  // outlive the console. It is declared first and is therefore destroyed last.
  console->streamTranscript([&text](std::string_view piece, std::string&) {
    text += piece;
    return StreamWrite::written;
  });
  ProgramRun r = runProgramOn(std::move(console), args);
  // Has to come before the text is returned, so that anything the console still writes on leaving
  // is part of it.
  r.console->atExit();
  exitCode = r.exitCode;
  return text;
}

TEST(ViewProgram, WithoutATerminalEveryViewIsWrittenOutWhole) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder()
                           .header()
                           .comment(lines(30, "first"))
                           .image()
                           .comment("second")
                           .comment(lines(40, "third"))
                           .trailer()
                           .bytes());
  struct Case {
    std::vector<std::string> args;
    std::string header;
    std::string body;
    const char* completed;
  };
  // The bodies are written with the CR LF of the stored comments, while the separators between
  // comments in the /va row are already bare line feeds.
  const Case cases[] = {
      {{"pic", "/v"},
       "The Last Comment in PIC.GIF reads:\n\n",
       lines(40, "third"),
       "Completed viewing comment.\n"},
      {{"pic", "/v1"},
       "COMMENT #1 in PIC.GIF reads:\n\n",
       lines(30, "first"),
       "Completed viewing comment.\n"},
      {{"pic", "/va"},
       "PIC.GIF contains 3 comments:\n\nCOMMENT #1 reads:\n\n",
       lines(30, "first") + "\n\nCOMMENT #2 reads:\n\nsecond\n\n\nCOMMENT #3 reads:\n\n" +
           lines(40, "third"),
       "Completed viewing comments.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    int exitCode = -1;
    const std::string text = transcriptOf(c.args, exitCode);
    EXPECT_EQ(0, exitCode);
    std::string body = c.body;
    // The transcript ends its lines with LF only, so each CR LF pair in the expected text is
    // reduced to match. Every pass removes one pair, so searching again from the start comes to an
    // end.
    for (std::size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n")) {
      body.replace(at, 2, "\n");
    }
    // The header replaces the search's progress line; one empty line ends the text.
    const std::size_t header = text.find(c.header);
    // An ASSERT, because substr with npos as its start would throw.
    ASSERT_NE(std::string::npos, header) << text;
    // Comparing up to the end of the transcript also shows that the text was neither cut into
    // pages nor followed by anything after the completion line.
    EXPECT_EQ(c.header + body + "\n" + c.completed, text.substr(header)) << text;
  }
}

TEST(ViewProgram, WithoutATerminalTheViewerLimitAndItsNoteAsBefore) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().comment(lines(800, "line")).trailer().bytes());
  int exitCode = -1;
  const std::string text = transcriptOf({"pic", "/v"}, exitCode);
  EXPECT_EQ(0, exitCode);
  // The line breaks on both sides make this match a whole line.
  EXPECT_NE(std::string::npos, text.find("\nline 697\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("line 698"));
  EXPECT_TRUE(
      text.ends_with("\nline 697\n ***********  NOTE: The viewer limit of 700 lines has "
                     "been reached  ***********\nCompleted viewing comment.\n"))
      << text.substr(text.size() - 300);
}

TEST(ViewProgram, RealWorldFileWithSeveralComments) {
  const Bytes bytes = corpusFile("multiple_comments.gif");
  TempDir dir;
  dir.write("multiple_comments.gif", bytes);
  // The heading expected below does not call comment #2 the last one, so the search must have gone
  // on and found another behind it.
  const ProgramRun r = runProgram({"multiple_comments", "/v2"});
  EXPECT_EQ((std::vector<std::string>{
                "", "Searching for all comments in MULTIPLE_COMMENTS.GIF (Spacebar aborts) ...",
                "COMMENT #2 in MULTIPLE_COMMENTS.GIF reads:", "", "Test comment 2"}),
            r.lines());
}

}  // namespace
}  // namespace gifscrib::test
