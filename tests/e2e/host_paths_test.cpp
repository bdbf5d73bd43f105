// Host paths on the command line, end to end: the built program started as a shell
// starts it, in a directory tree of its own, with the names a shell's completion writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/detached_run.h"
#include "support/gif_builder.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::DetachedRun;
using test::GifBuilder;
using test::runDetached;
using test::TempDir;

// Fixture behind every valid GIF in the tree: "one" stands before the image and "two" after it, so
// the counts read "2 comments" and extracting the last comment yields the bytes t, w, o.
Bytes twoComments() {
  return GifBuilder().header().comment("one").image().comment("two").trailer().bytes();
}

// The tree every case starts from.
void makeTree(const TempDir& dir) {
  // "sub" comes before "sub/gifs" so that the parent exists when the child is made. "work" stays
  // empty: it only serves as the working directory for "../up/pic.gif".
  for (const char* d : {"art", "up", "work", "my pics", "notes", "sub", "sub/gifs"}) {
    dir.makeDir(d);
  }
  dir.write("art/pic.gif", twoComments());
  // Mixed case in stem and extension: one row names it exactly and finds it, another asks for
  // "art/mixed.gif" and must find nothing, so the tree needs a case-sensitive file system.
  dir.write("art/Mixed.GIF", twoComments());
  dir.write("up/pic.gif", twoComments());
  // Shares its name with art/pic.gif, so output written to the working directory instead of beside
  // the named GIF can be told apart.
  dir.write("pic.gif", twoComments());
  dir.write("my pics/cat one.gif", twoComments());
  dir.write("notes/today.txt", "a note");
  dir.write("sub/gifs/a.gif", twoComments());
  // The capital L sorts before the a of a.gif in byte order, which is why the scan rows expect
  // this file first; an order that ignored case would swap the two lines.
  dir.write("sub/gifs/Longer_Name.GIF", twoComments());
  // Has the extension but no GIF signature, so the scan reports it in a NOTE line and still exits
  // with 0.
  dir.write("sub/gifs/x.gif", "not a GIF");
}

// One command line and its expected outcome. The exit code has no field because the test derives
// it from the transcript.
struct HostPathCase {
  const char* name;
  const char* cwd;                // within the tree
  std::vector<std::string> args;  // "{root}" stands for the tree's absolute path
  const char* transcript;         // the screen, as standard error holds it
  std::vector<std::string> made;  // files the run creates, relative to the tree
  // Rows that leave this out get false and are compared in full.
  bool tailOnly = false;          // the transcript ends so (a long header wraps)
};

// Each string in args reaches the program as one argument, so "my pics/cat one.gif" keeps its
// blank, and the quote marks in "\"see" and "here\"" are part of the words themselves.
const HostPathCase kCases[] = {
    {"relative", ".", {"art/pic.gif"}, "\nart/pic.gif contains 2 comments.\n", {}},
    {"dot slash", ".", {"./pic.gif"}, "\n./pic.gif contains 2 comments.\n", {}},
    {"dot dot", "work", {"../up/pic.gif"}, "\n../up/pic.gif contains 2 comments.\n", {}},
    {"absolute, its \"/a\" not read for the scan switch",
     ".",
     {"{root}/art/pic.gif"},
     "\n{root}/art/pic.gif contains 2 comments.\n",
     {},
     true},
    {"blanks: one argument, so the file's comments are listed",
     ".",
     {"my pics/cat one.gif"},
     "\nmy pics/cat one.gif contains 2 comments.\n",
     {}},
    {"a blank without a slash",
     "my pics",
     {"cat one.gif"},
     "\ncat one.gif contains 2 comments.\n",
     {}},
    {"mixed case on disk, shown as written",
     ".",
     {"art/Mixed.GIF"},
     "\nart/Mixed.GIF contains 2 comments.\n",
     {}},
    {"host names are case-sensitive: another case names nothing",
     ".",
     {"art/mixed.gif"},
     "\nPROBLEM: No valid GIF file has been specified.\n",
     {}},
    {"the text file",
     ".",
     {"art/pic.gif", "notes/today.txt"},
     "\nEmbedding notes/today.txt in art/pic.gif ...\nCompleted.\n",
     {}},
    {"the scan directory after /a",
     ".",
     {"/a", "sub/gifs"},
     "\nsub/gifs/Longer_Name.GIF contains 2 comments.\nsub/gifs/a.gif        contains 2 comments."
     "\nNOTE: sub/gifs/x.gif is not a valid GIF file.\n",
     {}},
    {"the scan directory before /A",
     ".",
     {"sub/gifs/", "/A"},
     "\nsub/gifs/Longer_Name.GIF contains 2 comments.\nsub/gifs/a.gif        contains 2 comments."
     "\nNOTE: sub/gifs/x.gif is not a valid GIF file.\n",
     {}},
    {"a scan directory that is a file",
     ".",
     {"/a", "art/pic.gif"},
     "\nPROBLEM: Directory  art/pic.gif  could not be accessed.\n",
     {}},
    {"next to switches run together: backup and extraction beside the file",
     ".",
     {"art/pic.gif", "/b/x1"},
     "\nMaking backup art/pic.BK1 of art/pic.gif ...\nCompleted.\n\nSearching for all comments "
     "in art/pic.gif (Spacebar aborts) ...\nExtracting Comment #1 to art/X1#1.TXT ...\n"
     "Completed.\n",
     {"art/pic.BK1", "art/X1#1.TXT"}},
    {"the last comment extracted beside a file with blanks",
     ".",
     {"/x", "my pics/cat one.gif"},
     "\nSearching for last comment in my pics/cat one.gif (Spacebar aborts) ...\nExtracting Last "
     "Comment to my pics/X1.TXT ...\nCompleted.\n",
     {"my pics/X1.TXT"}},
    {"inside the quoted text a host path is text",
     ".",
     {"pic.gif", "\"see", "art/pic.gif", "here\""},
     "\nEmbedding  \" text \"  in pic.gif ...\nCompleted.\n",
     {}},
    {"a directory where a GIF file is expected",
     ".",
     {"art/"},
     "\nPROBLEM: No valid GIF file has been specified.\n",
     {}},
    {"a directory as the text file",
     ".",
     {"pic.gif", "art/"},
     "\nPROBLEM: File  art/  could not be opened.\n",
     {}},
    {"a \"/\" word that names nothing: no GIF file",
     ".",
     {"art/none.gif"},
     "\nPROBLEM: No valid GIF file has been specified.\n",
     {}},
    {"a \"/\" word that names nothing: an invalid switch",
     ".",
     {"pic.gif", "/srv/none"},
     "\nPROBLEM: Invalid switch specified.\n",
     {}},
    {"a \"/\" word that names nothing: read for /a",
     ".",
     {"/art/none.gif"},
     "\nPROBLEM:  /a  may only be used by itself or with a directory name.\n",
     {}},
    {"blanks in a word that names nothing still split it",
     ".",
     {"pic.gif", "no such"},
     "\nPROBLEM: File with name  NO  could not be opened.\n",
     {}},
};

// Takes the text by value, so the table's own strings keep their placeholder. Each search restarts
// at the beginning, so root must not itself contain "{root}", or the loop would never end.
std::string withRoot(std::string text, const std::string& root) {
  for (std::size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}")) {
    // 6 is the length of "{root}".
    text.replace(at, 6, root);
  }
  return text;
}

TEST(HostPaths, EndToEnd) {
  for (const HostPathCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new tree for each row: an X1.TXT or pic.BK1 left by an earlier row would change the
    // numbers that a later one expects.
    TempDir dir;
    makeTree(dir);
    const std::vector<std::string> before = dir.names();
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(withRoot(a, dir.path()));
    // Relative arguments are resolved from here: with "work" as the working directory,
    // "../up/pic.gif" leads to up/pic.gif in the tree.
    std::filesystem::current_path(dir.file(c.cwd));
    const DetachedRun r = runDetached(args);
    // Back to the root, so that a row's subdirectory does not stay current during the checks and
    // the tree's removal.
    std::filesystem::current_path(dir.path());
    const std::string expected = withRoot(c.transcript, dir.path());
    // A transcript with "PROBLEM:" means exit code 1, any other 0. The scan rows with a "NOTE:"
    // line therefore expect 0.
    EXPECT_EQ(expected.find("PROBLEM:") == std::string::npos ? 0 : 1, r.exitCode);
    EXPECT_EQ("", r.err);
    // The length of the absolute path depends on where the temporary directory lies, so the output
    // ahead of the expected text can vary.
    if (c.tailOnly) {
      EXPECT_TRUE(r.out.ends_with(expected)) << r.out;
    } else {
      EXPECT_EQ(expected, r.out);
    }
    // Only existence is checked here; the next test compares the contents of a backup and of
    // extracted comments.
    for (const std::string& made : c.made) EXPECT_TRUE(dir.exists(made)) << made;
  }
}

// The runs share one tree and build on each other: the files left by one decide the names the next
// may use, so their order matters.
TEST(HostPaths, CreatedFilesHoldWhatTheirDosFormsWould) {
  TempDir dir;
  makeTree(dir);
  // The /x inside "/b/x" and the separate "/x1" count together.
  ASSERT_EQ(1, runDetached({"art/pic.gif", "/b/x", "/x1"}).exitCode);  // two /x: refused
  // The refusal comes before any work, so even the valid /b has made no backup.
  EXPECT_FALSE(dir.exists("art/pic.BK1"));
  ASSERT_EQ(0, runDetached({"art/pic.gif", "/b/x2"}).exitCode);
  // The backup must equal the GIF byte for byte.
  EXPECT_EQ(twoComments(), dir.read("art/pic.BK1"));
  // Comment 2 of 2 is the last comment: the last-comment series.
  EXPECT_EQ((Bytes{'t', 'w', 'o'}), dir.read("art/X1.TXT"));
  // An entry that differs only in case takes the name, as beside a DOS name.
  dir.write("art/x2.txt", "taken");
  // X1.TXT exists from the run before and x2.txt blocks number 2, so the next free name is X3.TXT.
  ASSERT_EQ(0, runDetached({"art/pic.gif", "/x"}).exitCode);
  EXPECT_EQ((Bytes{'t', 'w', 'o'}), dir.read("art/X3.TXT"));
  // On a case-sensitive file system X2.TXT could exist next to x2.txt, so its absence shows that
  // the number was skipped.
  EXPECT_FALSE(dir.exists("art/X2.TXT"));
  // Nothing was created beside the working directory's own pic.gif.
  EXPECT_FALSE(dir.exists("X1.TXT"));
  EXPECT_FALSE(dir.exists("pic.BK1"));
}

// The text file is named before the GIF, the reverse of the table's row, and the two lie in
// different directories.
TEST(HostPaths, EmbeddingFromAHostTextFileInAnotherDirectory) {
  TempDir dir;
  makeTree(dir);
  const DetachedRun r = runDetached({"notes/today.txt", "my pics/cat one.gif", "/s"});
  EXPECT_EQ(0, r.exitCode);
  // The GIF started with two comments, so the embedded text is number 3.
  const DetachedRun listed = runDetached({"my pics/cat one.gif", "/v3"});
  // Searches for the text alone, leaving the rest of the screen open.
  EXPECT_NE(std::string::npos, listed.out.find("a note")) << listed.out;
}

}  // namespace
}  // namespace gifscrib
