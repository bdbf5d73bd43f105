/*
 * Checks the bytes that embedding a comment leaves in a GIF, where the comment is placed, and that
 * a refused, failed or interrupted embedding leaves the file as it was. The tests build a GIF in
 * memory, write it to a TempDir, open it through RunOnFile, choose a quoted text or an open text
 * file in the settings and call embedComment. Expected files are put together from the original
 * bytes up to the start of the comment, the comment's sub-blocks, a 0x00 and a new trailer. The
 * last tests inject write faults and a pending signal to drive the undo.
 */
#include "ops/embed.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/fault_injection.h"
#include "run/run_end.h"
#include "support/gif_builder.h"
#include "support/run_on_file.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::RunOnFile;
using test::TempDir;

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes str(const std::string& s) { return Bytes(s.begin(), s.end()); }
// The bytes from offset from up to but not including to; both must lie within b, as nothing checks
// them.
Bytes slice(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to));
}
// The letters a to z over and over, with no 0x00, which a text file would have stored as a space.
// 26 does not divide 255, so a sub-block taken from the wrong place shows.
Bytes pattern(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>('a' + i % 26);
  return out;
}
Bytes crlf(int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), {0x0D, 0x0A});
  return out;
}

// The base file ends ... 0x00 0x3B; a case names how many of its last bytes the comment
// replaces and the bytes that stand there afterwards.
struct EmbedCase {
  const char* name;
  std::string quoted;  // empty: the text file below
  Bytes text;
  std::function<void(RunSettings&)> settings;
  std::size_t replaced;
  // Starts at the first replaced byte. With replaced = 1 that is the place of the old trailer.
  Bytes end;
};

void none(RunSettings&) {}

std::vector<EmbedCase> embedCases() {
  // 600 = 255 + 255 + 90 (0x5A). One starting line break takes 2 bytes of the first sub-block, so
  // the pieces become 253, 255 and 92 (0x5C).
  const Bytes t600 = pattern(600);
  // 97 is 0x61. /e2 first removes the three bytes CR LF 0x1A and then adds two line breaks: 97 + 4
  // = 101, or 0x65.
  const Bytes t97 = pattern(97);
  // Exactly one full sub-block, which leaves an empty final one. Its size byte 0x00 is still
  // written, so two zeros stand before the trailer.
  const Bytes t255 = pattern(255);
  // With a CR LF behind it this makes 256 bytes: the CR fills the full sub-block and the LF is
  // alone in the final one. /e- removes the LF only, as it does not go back into a full sub-block.
  const Bytes t254 = pattern(254);
  // The final data is 254 bytes, and nine starting line breaks bring the total to 18 + 509 = 527 =
  // 255 + 255 + 17 (0x11). The line breaks open the comment, so the first sub-block has room for
  // 237 bytes of text.
  const Bytes t509 = pattern(509);
  const Bytes crlfEof = {0x0D, 0x0A, 0x1A};
  // Nine line breaks on either side make 18 + 254 + 18 = 290 bytes, more than a size byte can
  // express, so they are stored as 255 and 35 (0x23).
  const Bytes over290 = cat({crlf(9), t254, crlf(9)});
  return {
      {"quoted text over the trailer",
       "abc",
       {},
       none,
       1,
       cat({{0x21, 0xFE, 0x03}, str("abc"), {0x00, 0x3B}})},
      {"/t+ keeps a 0x00 where the trailer stood",
       "abc",
       {},
       [](RunSettings& s) { s.afterTerminator = 1; },
       1,
       cat({{0x00, 0x21, 0xFE, 0x03}, str("abc"), {0x00, 0x3B}})},
      {"/s2 /e1 around a quoted text",
       "abc",
       {},
       [](RunSettings& s) {
         // Two line breaks before and one after make 4 + 3 + 2 = 9 bytes, the size 0x09.
         s.startLines = 2;
         s.endLines = 1;
       },
       1,
       cat({{0x21, 0xFE, 0x09}, crlf(2), str("abc"), crlf(1), {0x00, 0x3B}})},
      {"/e- leaves a quoted text without line ends alone",
       "abc",
       {},
       [](RunSettings& s) { s.trimEnd = 1; },
       1,
       cat({{0x21, 0xFE, 0x03}, str("abc"), {0x00, 0x3B}})},
      {"text file of exactly 255 bytes", "", t255, none, 1,
       cat({{0x21, 0xFE, 0xFF}, t255, {0x00, 0x00, 0x3B}})},
      {"text file of 600 bytes", "", t600, none, 1,
       cat({{0x21, 0xFE, 0xFF},
            slice(t600, 0, 255),
            {0xFF},
            slice(t600, 255, 510),
            {0x5A},
            slice(t600, 510, 600),
            {0x00, 0x3B}})},
      {"/s1 opens the first full sub-block", "", t600, [](RunSettings& s) { s.startLines = 1; }, 1,
       cat({{0x21, 0xFE, 0xFF},
            crlf(1),
            slice(t600, 0, 253),
            {0xFF},
            slice(t600, 253, 508),
            {0x5C},
            slice(t600, 508, 600),
            {0x00, 0x3B}})},
      {"/s1 opens the final sub-block of a short file", "", str("abc"),
       [](RunSettings& s) { s.startLines = 1; }, 1,
       cat({{0x21, 0xFE, 0x05}, crlf(1), str("abc"), {0x00, 0x3B}})},
      {"/e- trims CR LF 0x1A", "", cat({t97, crlfEof}), [](RunSettings& s) { s.trimEnd = 1; }, 1,
       cat({{0x21, 0xFE, 0x61}, t97, {0x00, 0x3B}})},
      {"/e2 replaces CR LF 0x1A by two line breaks", "", cat({t97, crlfEof}),
       [](RunSettings& s) { s.endLines = 2; }, 1,
       cat({{0x21, 0xFE, 0x65}, t97, crlf(2), {0x00, 0x3B}})},
      {"/e- empties a final sub-block of line ends only", "", cat({t255, crlfEof}),
       [](RunSettings& s) { s.trimEnd = 1; }, 1,
       cat({{0x21, 0xFE, 0xFF}, t255, {0x00, 0x00, 0x3B}})},
      {"/e- does not reach into the last full sub-block", "", cat({t254, crlf(1)}),
       [](RunSettings& s) { s.trimEnd = 1; }, 1,
       cat({{0x21, 0xFE, 0xFF}, t254, {0x0D}, {0x00, 0x00, 0x3B}})},
      {"/e- also trims start line breaks in the final sub-block",
       "",
       crlf(1),
       [](RunSettings& s) {
         // The text is one CR LF itself, so the final data is six bytes of line ends. /e- removes
         // them all and leaves a comment with a size byte of 0 followed by the terminator.
         s.startLines = 2;
         s.trimEnd = 1;
       },
       1,
       {0x21, 0xFE, 0x00, 0x00, 0x3B}},
      {"0x00 in a text file is stored as a space",
       "",
       {'a', 0x00, 'b', 0x00},
       none,
       1,
       {0x21, 0xFE, 0x04, 'a', 0x20, 'b', 0x20, 0x00, 0x3B}},
      {"final data over 255 bytes is split", "", t254,
       [](RunSettings& s) {
         s.startLines = 9;
         s.endLines = 9;
       },
       1,
       cat({{0x21, 0xFE, 0xFF},
            slice(over290, 0, 255),
            {0x23},
            slice(over290, 255, 290),
            {0x00, 0x3B}})},
      {"final data over 255 bytes after full sub-blocks", "", t509,
       [](RunSettings& s) { s.startLines = 9; }, 1,
       cat({{0x21, 0xFE, 0xFF},
            crlf(9),
            slice(t509, 0, 237),
            {0xFF},
            slice(t509, 237, 492),
            {0x11},
            slice(t509, 492, 509),
            {0x00, 0x3B}})},
  };
}

TEST(EmbedComment, WritesTheBytesOfEachLayout) {
  for (const EmbedCase& c : embedCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The base is an 87a file so that the change of the version to 89a, which comments need, can
    // be seen at offset 4.
    const Bytes base = GifBuilder().header("GIF87a").image().trailer().bytes();
    dir.write("PIC.GIF", base);
    RunOnFile r("PIC.GIF");
    if (c.quoted.empty()) {
      dir.write("NOTES.TXT", c.text);
      r.openText("NOTES.TXT");
    } else {
      r.run.settings.quotedText = c.quoted;
    }
    c.settings(r.run.settings);
    embedComment(r.run);
    Bytes expected = cat({slice(base, 0, base.size() - c.replaced), c.end});
    expected[4] = '9';
    EXPECT_EQ(expected, dir.read("PIC.GIF"));
  }
}

// /t- takes the byte before the trailer only where no block needs it: a stray 0x00 behind
// the last block. Where that byte ends the last block, nothing changes.
TEST(EmbedComment, BeforeTheTrailerOnlyOverASpareByte) {
  // Ends in the 0x00 that terminates "old", without a trailer. Adding 0x00 0x3B therefore gives a
  // spare byte, which the new comment's 0x21 replaces, while adding 0x3B alone puts the terminator
  // itself before the trailer.
  const Bytes blocks = GifBuilder().header("GIF87a").image().comment("old").bytes();
  struct Case {
    const char* name;
    Bytes gif;
    Bytes result;  // empty: refused
  };
  // A 0x00 before the trailer is not enough: the blocks from the logical screen on must lead up to
  // it. A stray 0x00 between blocks is passed over, but 0x41 starts no block, and the size 0x40
  // claims 64 bytes where only 19 are left. Where filler follows the trailer, an accepted
  // embedding removes it too.
  const Case cases[] = {
      {"a stray 0x00 before the trailer", cat({blocks, {0x00, 0x3B}}),
       cat({{'G', 'I', 'F', '8', '9', 'a'},
            slice(blocks, 6, blocks.size()),
            {0x21, 0xFE, 0x03},
            str("abc"),
            {0x00, 0x3B}})},
      {"a stray 0x00 and trailing filler", cat({blocks, {0x00, 0x3B, 0x1A, 0x00}}),
       cat({{'G', 'I', 'F', '8', '9', 'a'},
            slice(blocks, 6, blocks.size()),
            {0x21, 0xFE, 0x03},
            str("abc"),
            {0x00, 0x3B}})},
      {"the last block's terminator before the trailer", cat({blocks, {0x3B}}), {}},
      {"the same behind trailing filler", cat({blocks, {0x3B, 0x1A}}), {}},
      {"a bare logical screen", slice(GifBuilder().header().trailer().bytes(), 0, 14), {}},
      {"a last block cut short, without a trailer", slice(blocks, 0, blocks.size() - 3), {}},
      // What /t+ leaves: the old trailer's 0x00, then the comment, whose terminator stands
      // before the new trailer.
      {"a comment embedded with /t+", cat({blocks, {0x00, 0x21, 0xFE, 0x01, 'x', 0x00, 0x3B}}), {}},
      {"a stray 0x00 before the first image, none before the trailer",
       GifBuilder().header().raw(Bytes{0x00}).image().comment("old").trailer().bytes(),
       {}},
      {"a stray 0x00 earlier and a spare one before the trailer",
       cat({GifBuilder().header().raw(Bytes{0x00}).image().bytes(), {0x00, 0x3B}}),
       cat({{'G', 'I', 'F', '8', '9', 'a'},
            slice(GifBuilder().header().raw(Bytes{0x00}).image().bytes(), 6, 13 + 1 + 15),
            {0x21, 0xFE, 0x03},
            str("abc"),
            {0x00, 0x3B}})},
      {"a byte that starts no block earlier",
       cat({GifBuilder().header().raw(Bytes{0x41}).image().bytes(), {0x00, 0x3B}}),
       {}},
      {"a damaged block: a sub-block size that runs past the trailer",
       cat({GifBuilder().header().raw(Bytes{0x21, 0xF9, 0x40, 0, 0}).image().bytes(),
            {0x00, 0x3B}}),
       {}},
      {"a trailer before the spare byte",
       cat({GifBuilder().header().image().trailer().bytes(), {0x00, 0x3B}}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("PIC.GIF", c.gif);
    RunOnFile r("PIC.GIF");
    r.run.settings.quotedText = "abc";
    r.run.settings.beforeTerminator = 1;
    // endCode gives -1 when the operation returns without ending the run, and 1 for the refusal.
    EXPECT_EQ(c.result.empty() ? 1 : -1, r.endCode(embedComment));
    if (c.result.empty()) {
      EXPECT_EQ(
          (std::vector<std::string>{
              "",
              "PROBLEM: With  /t-  the comment would overwrite the end of the last GIF block."}),
          r.lines());
      // A refusal changes nothing at all, so the 0x1A behind the trailer is still there in the
      // case with trailing filler.
      EXPECT_EQ(c.gif, dir.read("PIC.GIF"));
    } else {
      EXPECT_EQ(c.result, dir.read("PIC.GIF"));
    }
  }
}

// /t+ then /t-: the second embedding would overwrite the first comment's terminator, so
// that the two ran together; it is refused and the first comment stays whole.
TEST(EmbedComment, BeforeTheTrailerAfterAnEmbeddingBehindIt) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().image().trailer().bytes());
  {
    RunOnFile r("PIC.GIF");
    r.run.settings.quotedText = "x";
    r.run.settings.afterTerminator = 1;
    embedComment(r.run);
  }
  const Bytes once = dir.read("PIC.GIF");
  // Offset 28 is 13 bytes of header plus 15 of image, the place of the old trailer. It now holds
  // 0x00, and the comment starts behind it.
  ASSERT_EQ((Bytes{0x00, 0x21, 0xFE, 0x01, 'x', 0x00, 0x3B}), slice(once, 28, once.size()));
  RunOnFile r("PIC.GIF");
  r.run.settings.quotedText = "y";
  r.run.settings.beforeTerminator = 1;
  EXPECT_EQ(1, r.endCode(embedComment));
  EXPECT_EQ("PROBLEM: With  /t-  the comment would overwrite the end of the last GIF block.",
            r.lines().back());
  EXPECT_EQ(once, dir.read("PIC.GIF"));
}

TEST(EmbedComment, AnnouncesTheTextFileOrTheQuotedText) {
  TempDir dir;
  dir.write("PIC.GIF", GifBuilder().header().image().trailer().bytes());
  dir.write("NOTES.TXT", "hello");
  {
    RunOnFile r("PIC.GIF");
    r.openText("NOTES.TXT");
    embedComment(r.run);
    EXPECT_EQ((std::vector<std::string>{"", "Embedding NOTES.TXT in PIC.GIF ...", "Completed."}),
              r.lines());
    // The run keeps the textFile object, but embedding closes it.
    EXPECT_FALSE(r.run.textFile->isOpen());
  }
  {
    RunOnFile r("PIC.GIF");
    r.run.settings.quotedText = "hello";
    embedComment(r.run);
    // The message shows the literal word text between quotes and not the quoted text itself.
    EXPECT_EQ((std::vector<std::string>{"", "Embedding  \" text \"  in PIC.GIF ...", "Completed."}),
              r.lines());
  }
}

// The text is streamed: more full sub-blocks than a 16-bit count holds, with 0x00 bytes
// on the piece boundaries, come out whole.
TEST(EmbedComment, TakesTextFilesOfAnySize) {
  TempDir dir;
  const Bytes base = GifBuilder().header().image().trailer().bytes();
  dir.write("PIC.GIF", base);
  // 65,536 full sub-blocks, one more than 16 bits can count, and a final one of 100 bytes.
  Bytes text = pattern(65536 * 255 + 100);
  // The step is one less than 1 MiB, so the second 0x00 is the last byte of the first MiB and each
  // later one falls a byte further ahead of the next boundary.
  for (std::size_t i = 0; i < text.size(); i += (1 << 20) - 1) text[i] = 0x00;
  dir.write("BIG.TXT", text);
  RunOnFile r("PIC.GIF");
  r.openText("BIG.TXT");
  embedComment(r.run);

  Bytes expected = slice(base, 0, base.size() - 1);
  expected.insert(expected.end(), {0x21, 0xFE});
  for (std::size_t at = 0; at < text.size(); at += 255) {
    // 255 for the full sub-blocks and 100 for the last. The text ends in a short piece, so no
    // empty sub-block is expected before the terminator.
    const std::size_t n = std::min<std::size_t>(255, text.size() - at);
    expected.push_back(static_cast<std::uint8_t>(n));
    for (std::size_t i = at; i < at + n; ++i) expected.push_back(text[i] == 0 ? 0x20 : text[i]);
  }
  expected.insert(expected.end(), {0x00, 0x3B});
  const Bytes written = dir.read("PIC.GIF");
  ASSERT_EQ(expected.size(), written.size());
  EXPECT_TRUE(expected == written);
}

// A text file is read to its end, not by the size it reports: a file the system makes as
// it is read (under /proc) reports none and still holds its text.
TEST(EmbedComment, ReadsATextFileToItsEndWhateverSizeItReports) {
  std::FILE* proc = std::fopen("/proc/version", "rb");
  if (proc == nullptr) GTEST_SKIP() << "no /proc/version here";
  std::string text;
  char piece[4096];
  // Reading goes on until fread returns 0, because the size of such a file says nothing about its
  // content.
  for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, proc)) > 0;) text.append(piece, n);
  std::fclose(proc);
  ASSERT_FALSE(text.empty());
  TempDir dir;
  const Bytes base = GifBuilder().header().image().trailer().bytes();
  dir.write("PIC.GIF", base);
  RunOnFile r("PIC.GIF");
  r.run.settings.textFileName = "/proc/version";
  r.run.settings.textFileNameForm = NameForm::host;
  r.run.textFile = File::openReadOnly("/proc/version", NameForm::host);
  ASSERT_TRUE(r.run.textFile.has_value());
  // The test proves something only while the reported size is 0 although text was read above.
  ASSERT_EQ(0, r.run.textFile->size());
  embedComment(r.run);
  EXPECT_EQ(GifBuilder().header().image().comment(text).trailer().bytes(), dir.read("PIC.GIF"));
}

// The start is one byte before the end for both overTrailer and afterTrailer, which differ in what
// is written there, and two bytes before it for beforeTrailer. It is never below 6, the length of
// the signature: a size of 7 gives 5, raised to 6.
TEST(EmbeddingStart, NeverOverwritesTheSignature) {
  EXPECT_EQ(99, embeddingStart(100, Placement::overTrailer));
  EXPECT_EQ(99, embeddingStart(100, Placement::afterTrailer));
  EXPECT_EQ(98, embeddingStart(100, Placement::beforeTrailer));
  EXPECT_EQ(6, embeddingStart(7, Placement::beforeTrailer));
  EXPECT_EQ(6, embeddingStart(6, Placement::overTrailer));
}

// A failed embedding puts back the filler its cleanup cut, however varied: a tail of
// 600,000 runs of 00 1A, with the k-th changing operation failing for every k (the journal
// written, the cut, the comment, the flush). The file is then as it was and nothing else
// stands beside it.
TEST(EmbedComment, AFailureAfterCuttingAVariedTailPutsTheWholeTailBack) {
  const Bytes clean = GifBuilder().header().image().trailer().bytes();
  Bytes varied = clean;
  for (int i = 0; i < 600000; ++i) {
    varied.push_back(0x00);
    varied.push_back(0x1A);
  }
  // The loop has no fixed bound. It ends at the first k that is larger than the number of changing
  // operations the embedding makes.
  for (int k = 1;; ++k) {
    SCOPED_TRACE("fault " + std::to_string(k));
    // Each k starts from a new directory and file, so nothing left by an earlier fault can affect
    // it.
    TempDir dir;
    dir.write("PIC.GIF", varied);
    RunOnFile r("PIC.GIF");
    r.run.settings.quotedText = "abc";
    armFileFault(k);
    const int code = r.endCode(embedComment);
    const int seen = fileChangesSeen();
    // The fault is switched off before the file is closed and compared, so it can only strike
    // within embedComment and its undo.
    armFileFault(0);
    r.run.gifFile.reset();
    if (seen < k) {
      EXPECT_EQ(-1, code);  // no fault came: the embedding went through
      break;
    }
    // Which of the two codes comes depends on the operation that failed; both count as a failure
    // that must be undone.
    EXPECT_TRUE(code == kDiskWriteError || code == kAccessDenied) << code;
    EXPECT_EQ(varied, dir.read("PIC.GIF"));
    // No journal may be left once the file is restored.
    EXPECT_EQ(std::vector<std::string>{"PIC.GIF"}, dir.names());
  }
}

// A termination signal that arrives while a long text is being written stops the
// embedding, which is undone before the signal is acted on.
TEST(EmbedComment, StopsAndUndoesItselfOnATerminationSignal) {
  TempDir dir;
  const Bytes gif = GifBuilder().header().image().trailer().bytes();
  dir.write("PIC.GIF", gif);
  // 2 MiB of text, long enough that the writing takes many steps.
  dir.write("NOTES.TXT", pattern(2 << 20));
  RunOnFile r("PIC.GIF");
  r.openText("NOTES.TXT");

  sigset_t term, previous;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  // While blocked, the raised SIGTERM stays pending instead of ending the test process, so it is
  // there from the start of embedComment.
  sigprocmask(SIG_BLOCK, &term, &previous);
  raise(SIGTERM);
  const int code = r.endCode(embedComment);
  int taken = 0;
  // Takes the pending signal away. Were the mask restored first, the signal would be delivered and
  // end the test process. embedComment must leave it pending, or this call would wait for ever.
  sigwait(&term, &taken);
  sigprocmask(SIG_SETMASK, &previous, nullptr);

  // 0 and not -1: the run was ended early and did not complete the embedding.
  EXPECT_EQ(0, code);
  EXPECT_EQ(gif, dir.read("PIC.GIF"));
}

}  // namespace
}  // namespace gifscrib
