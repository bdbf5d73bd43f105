// The memory console's transcript written out while the run goes: rows as they leave the
// screen, the rest at the end, the same text as a transcript made at the end, and a sink
// that fails or goes away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console_memory.h"

namespace gifscrib {
namespace {

struct Sink {
  std::vector<std::string> pieces;
  StreamWrite answer = StreamWrite::written;
  std::string joined() const {
    std::string text;
    for (const std::string& p : pieces) text += p;
    return text;
  }
};

TranscriptSink into(Sink& sink) {
  return [&sink](std::string_view text, std::string& failure) {
    sink.pieces.emplace_back(text);
    if (sink.answer == StreamWrite::failed) failure = "No space left on device";
    return sink.answer;
  };
}

// The same output on a console that keeps its rows and on one that streams them.
void writeRows(Console& con, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) con.writeLine(row);
}

TEST(StreamedTranscript, RowsLeaveAsTheyScrollOffAndTheRestComesAtTheEnd) {
  Sink sink;
  MemoryConsole con;
  con.streamTranscript(into(sink));
  EXPECT_TRUE(con.isTranscript());
  std::vector<std::string> rows;
  for (int i = 1; i <= 30; ++i) rows.push_back("row " + std::to_string(i));
  writeRows(con, rows);
  con.present();
  // 30 lines and the empty row the cursor stands on: six rows have left the screen.
  EXPECT_EQ("row 1\nrow 2\nrow 3\nrow 4\nrow 5\nrow 6\n", sink.joined());
  EXPECT_TRUE(con.scrolledRows().empty());
  con.atExit();
  std::string all;
  for (const std::string& r : rows) all += r + "\n";
  EXPECT_EQ(all, sink.joined());
  con.atExit();  // only the first call writes
  EXPECT_EQ(all, sink.joined());
  EXPECT_EQ(0, con.outputFailureCode());
}

TEST(StreamedTranscript, SameTextAsATranscriptMadeAtTheEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
  };
  std::vector<std::string> gaps;
  for (int i = 0; i < 40; ++i) gaps.push_back(i % 7 == 0 ? "text " + std::to_string(i) : "");
  const Case cases[] = {
      {"nothing at all", {}},
      {"only empty rows", std::vector<std::string>(40, "")},
      {"empty rows between rows that scroll", gaps},
      {"a leading empty row", {"", "PROBLEM: Invalid switch specified."}},
      {"glyphs beyond ASCII", {"\xC9\xCD\xBB", "caf\x82"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole kept;
    writeRows(kept, c.rows);
    Sink sink;
    MemoryConsole streamed;
    streamed.streamTranscript(into(sink));
    writeRows(streamed, c.rows);
    streamed.atExit();
    EXPECT_EQ(kept.transcript(), sink.joined());
  }
}

TEST(StreamedTranscript, ASinkThatFailsOrGoesAwayTakesNothingMore) {
  for (const StreamWrite answer : {StreamWrite::failed, StreamWrite::closed}) {
    SCOPED_TRACE(answer == StreamWrite::failed ? "failed" : "closed");
    Sink sink;
    sink.answer = answer;
    MemoryConsole con;
    con.streamTranscript(into(sink));
    for (int i = 1; i <= 30; ++i) con.writeLine("row " + std::to_string(i));
    con.present();
    ASSERT_EQ(1u, sink.pieces.size());
    for (int i = 1; i <= 30; ++i) con.writeLine("more " + std::to_string(i));
    con.atExit();
    EXPECT_EQ(1u, sink.pieces.size());
    // A full disk is a failure of the run; a reader that went away is not.
    EXPECT_EQ(answer == StreamWrite::failed ? 101 : 0, con.outputFailureCode());
  }
}

TEST(StreamedTranscript, AConsoleThatKeepsItsRowsIsNoTranscript) {
  MemoryConsole con;
  EXPECT_FALSE(con.isTranscript());
  for (int i = 1; i <= 30; ++i) con.writeLine("row " + std::to_string(i));
  EXPECT_EQ(6u, con.scrolledRows().size());
}

}  // namespace
}  // namespace gifscrib
