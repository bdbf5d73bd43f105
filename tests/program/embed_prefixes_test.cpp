// An embedding into every prefix of a real encoder's GIF file (a file cut short anywhere,
// as a failed download or copy leaves one): either the comment is appended with every old
// byte kept (but for the version, a trailing run of 00h/1Ah bytes the cleanup cuts, and a
// trailer the comment takes the place of), or the run ends with a PROBLEM line and the
// file is as it was. Nothing but a trailer is ever written over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the embedding of the text "x" makes of prefix, when it goes ahead.
Bytes embedded(Bytes file) {
  std::size_t end = file.size();
  while (end > 6 && (file[end - 1] == 0x00 || file[end - 1] == 0x1A)) --end;
  file.resize(end);
  if (file.size() > 6 && file.back() == 0x3B) file.pop_back();
  file[4] = '9';
  const Bytes comment{0x21, 0xFE, 0x01, 'x', 0x00, 0x3B};
  file.insert(file.end(), comment.begin(), comment.end());
  return file;
}

bool endsWithProblem(const test::ProgramRun& r) {
  for (const std::string& line : r.lines()) {
    if (line.rfind("PROBLEM: ", 0) == 0) return true;
  }
  return false;
}

TEST(EmbeddingIntoAPrefix, AppendsKeepingEveryByteOrChangesNothing) {
  const Bytes whole = test::corpusFile("comment_after_last_frame.gif");
  test::TempDir dir;
  int embeddings = 0;
  for (std::size_t n = 1; n <= whole.size(); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    const Bytes prefix(whole.begin(), whole.begin() + static_cast<long>(n));
    dir.write("PIC.GIF", prefix);
    const test::ProgramRun r = test::runProgram({"pic", "\"x\""});
    const Bytes after = dir.read("PIC.GIF");
    if (r.exitCode == 0) {
      ++embeddings;
      EXPECT_EQ(embedded(prefix), after);
    } else {
      EXPECT_TRUE(endsWithProblem(r)) << r.text();
      EXPECT_EQ(prefix, after);
    }
    EXPECT_EQ(std::vector<std::string>{"PIC.GIF"}, dir.names());
  }
  // Every prefix from the signature on is a file to embed into.
  EXPECT_EQ(static_cast<int>(whole.size()) - 5, embeddings);
}

}  // namespace
}  // namespace gifscrib
