// The built program's listing for scripts: records on standard output only, each line one
// JSON object that Python's parser reads, the same comment bytes as exiftool reads, CSV
// that Python's csv module reads back, the exit codes, every kind of input, and records
// in input order whatever the number of workers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "machine/records.h"
#include "platform/file.h"
#include "support/corpus.h"
#include "support/gif_builder.h"
#include "support/json_lines.h"
#include "support/pty_session.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace gifscrib {
namespace {

using nlohmann::json;
using test::Bytes;
using test::commandOutput;
using test::commandStatus;
using test::GifBuilder;
using test::TempDir;
using test::toolInstalled;

const char kPython[] = "/usr/bin/python3";

// What one run leaves behind. The status stays -1 until a command has been run, so an unfilled
// value never looks like one of the exit codes 0, 1 or 2 checked below.
struct Listed {
  int status = -1;
  std::string out;
  std::string err;
};

// Built from the byte range, not from a C string, so NUL bytes in the output are kept.
std::string readText(const TempDir& dir, const std::string& name) {
  const Bytes bytes = dir.read(name);
  return std::string(bytes.begin(), bytes.end());
}

// Runs gifscrib with the words (shell syntax) in the directory, standard input from
// /dev/null unless `input` gives a redirection ("<names") or a pipe ("cat a.gif |").
Listed listIn(const TempDir& dir, const std::string& words, const std::string& input = "") {
  // The command changes into the directory first, so names in the words and in the redirection are
  // relative to it, and .out and .err land there too. They stay after the call, and the next call
  // overwrites them.
  Listed r;
  const bool pipe = input.ends_with("|");
  // A piped input gets no redirection: "</dev/null" behind the program's words would override the
  // pipe. With "cat a.gif |" the command reads "cd dir && cat a.gif | program words", and its
  // status is the program's, the last of the pipeline.
  const std::string redirect = input.empty() ? "</dev/null" : pipe ? "" : input;
  r.status = commandStatus("cd '" + dir.path() + "' && " + (pipe ? input : "") +
                           " " GIFSCRIB_BINARY " " + words + " " + redirect + " >.out 2>.err");
  r.out = readText(dir, ".out");
  r.err = readText(dir, ".err");
  return r;
}

std::vector<json> records(const std::string& out) { return test::jsonLines(out); }

// Order and repeats are kept, so a comparison with this list checks the order of the records as
// well as which files were listed.
std::vector<std::string> filesOf(const std::vector<json>& list) {
  std::vector<std::string> names;
  for (const json& j : list) names.push_back(j["file"].get<std::string>());
  return names;
}

// Python's json module reads every line as one object (strict: no NaN, valid UTF-8).
bool pythonReadsEveryLine(const TempDir& dir) {
  // Reads the .out file of the latest listIn call in this directory, so it must come before
  // another run there. A line that does not parse, or a failed assert, ends Python with a nonzero
  // status. An empty file passes, so callers check the number of records themselves. The script
  // stands in single quotes for the shell and so can hold none itself.
  return commandStatus(std::string(kPython) +
                       " -c 'import json,sys\n"
                       "for line in open(sys.argv[1], encoding=\"utf-8\", errors=\"strict\"):\n"
                       "  assert isinstance(json.loads(line, parse_constant=None), dict)' '" +
                       dir.file(".out") + "'") == 0;
}

// Four inputs: a.gif has a comment on each side of its image, b.gif has one behind the trailer,
// c.gif ends without a trailer, and d.txt is no GIF at all.
void writeLayouts(const TempDir& dir) {
  dir.write("a.gif", GifBuilder().header().comment("one").image().comment("two").trailer().bytes());
  dir.write("b.gif",
            GifBuilder().header().image().trailer().comment("behind").filler(1, 0).bytes());
  dir.write("c.gif", GifBuilder().header().image().bytes());  // no trailer
  dir.write("d.txt", std::string("not a picture"));
}

TEST(MachineList, RecordsOnStandardOutputAndExitZeroWhenAllListed) {
  TempDir dir;
  writeLayouts(dir);
  const Listed r = listIn(dir, "--list a.gif b.gif c.gif");
  // A damaged file does not count as a failure: c.gif gets the status "damaged" and a warning, yet
  // the exit code stays 0.
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  const std::vector<json> list = records(r.out);
  ASSERT_EQ(3u, list.size());
  EXPECT_TRUE(pythonReadsEveryLine(dir));
  EXPECT_EQ("ok", list[0]["status"]);
  EXPECT_EQ("one", list[0]["comments"][0]["text"]);
  EXPECT_EQ("before-frame", list[0]["comments"][0]["where"]);
  // Frames count from 1: the comment stands before the first image.
  EXPECT_EQ(1, list[0]["comments"][0]["frame"]);
  EXPECT_EQ("after-last-frame", list[0]["comments"][1]["where"]);
  EXPECT_EQ("after-trailer", list[1]["comments"][0]["where"]);
  EXPECT_EQ("damaged", list[2]["status"]);
  EXPECT_EQ("no-trailer", list[2]["warnings"][0]["code"]);
}

TEST(MachineList, ExitOneWhenSomeInputIsNoGifOrUnreadableAndTheOthersStillListed) {
  TempDir dir;
  writeLayouts(dir);
  // Opening a FIFO for reading blocks until a writer comes, and none ever does here, so a listing
  // that opened it would hang the test.
  mkfifo(dir.file("fifo.gif").c_str(), 0600);
  const Listed r = listIn(dir, "--list d.txt gone.gif fifo.gif a.gif");
  EXPECT_EQ(1, r.status);
  const std::vector<json> list = records(r.out);
  ASSERT_EQ(4u, list.size());
  EXPECT_EQ("not-gif", list[0]["status"]);
  EXPECT_EQ("error", list[1]["status"]);
  // gone.gif was never created. Only the presence of a message is checked, not its wording.
  EXPECT_NE("", list[1]["error"].get<std::string>());
  EXPECT_EQ("error", list[2]["status"]);  // a FIFO is never opened, so nothing waits
  EXPECT_EQ("ok", list[3]["status"]);
}

TEST(MachineList, BadUsageIsOneLineOnStandardErrorExitTwoAndNothingListed) {
  TempDir dir;
  writeLayouts(dir);
  // In turn: an unknown option, a job count that is no number, no input at all, and an unknown
  // format given ahead of --list. Three of them also name the valid a.gif, which must not be
  // listed either.
  for (const char* words : {"--list --bogus a.gif", "--list --jobs=zero a.gif", "--list",
                            "--format=xml --list a.gif"}) {
    SCOPED_TRACE(words);
    const Listed r = listIn(dir, words);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  }
}

TEST(MachineList, HelpOnStandardOutput) {
  TempDir dir;
  const Listed r = listIn(dir, "--list --help");
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("--files-from"));
  EXPECT_EQ("", r.err);
}

TEST(MachineList, TheSameCommentBytesAsExiftool) {
  if (!toolInstalled("exiftool")) GTEST_SKIP() << "exiftool is not installed";
  TempDir dir;
  std::vector<std::string> names;
  // The iterator gives the entries in no fixed order, hence the sort below.
  for (const auto& entry : std::filesystem::directory_iterator(test::corpusDir())) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".gif")) continue;
    std::filesystem::copy_file(entry.path(), dir.file(name));
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // The length 11 is needed because the text starts with a NUL, at which a plain C string would
  // end: 4 escaped bytes and the 7 of " binary". The other two comments cover valid multi-byte
  // UTF-8 and an empty comment.
  dir.write("bytes.gif", GifBuilder()
                             .header()
                             .comment(std::string("\x00\x01\xff\xfe binary", 11))
                             .comment("utf-8 \xe2\x82\xac")
                             .image()
                             .comment("")
                             .trailer()
                             .bytes());
  names.push_back("bytes.gif");
  std::string words;
  // Both programs get this same word list, so record i of one and entry i of the other describe
  // the same file.
  for (const std::string& n : names) words += " '" + n + "'";
  const Listed ours = listIn(dir, "--list" + words);
  // In the order exiftool writes them, which is the file's.
  const nlohmann::ordered_json theirs = nlohmann::ordered_json::parse(commandOutput(
      "cd '" + dir.path() + "' && exiftool -j -a -G4 -b -Comment" + words + " 2>/dev/null"));
  const std::vector<json> list = records(ours.out);
  ASSERT_EQ(names.size(), list.size());
  ASSERT_EQ(names.size(), theirs.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    std::vector<std::string> mine;
    for (const json& c : list[i]["comments"]) {
      // Comments found behind the trailer or outside the block structure are left out of the
      // comparison.
      if (c["where"] == "after-trailer" || c["where"] == "unstructured") continue;
      if (c["length"] == 0) continue;  // exiftool shows no empty comment
      // Bytes that are not valid text have a null "text" and come as base64. exiftool marks such
      // values in its JSON with the prefix "base64:", so the same prefix is put on here.
      mine.push_back(c["text"].is_null() ? "base64:" + c["base64"].get<std::string>()
                                         : c["text"].get<std::string>());
    }
    std::vector<std::string> seen;
    for (const auto& [key, value] : theirs[i].items()) {
      if (key.ends_with(":Comment")) seen.push_back(value.get<std::string>());
    }
    EXPECT_EQ(seen, mine);
  }
}

// A comment with a comma, quotes and a line break must survive as one field, and one that is not
// valid UTF-8 must come as base64.
TEST(MachineList, CsvReadBackByPythonsCsvModule) {
  TempDir dir;
  dir.write("q.gif", GifBuilder()
                         .header()
                         .comment("a, \"quoted\"\r\nline")
                         .comment(std::string("\xff\x00", 2))
                         .image()
                         .trailer()
                         .bytes());
  dir.write("none.gif", GifBuilder().header().image().trailer().bytes());
  const Listed r = listIn(dir, "--list --format csv q.gif none.gif");
  EXPECT_EQ(0, r.status);
  // The empty newline argument stops Python from translating line ends, so the CR LF inside the
  // quoted field reaches the comparison unchanged.
  const std::string rows = commandOutput(std::string(kPython) +
                                         " -c 'import csv,sys,json\n"
                                         "print(json.dumps(list(csv.reader(open(sys.argv[1], "
                                         "newline=\"\", encoding=\"utf-8\")))))' '" +
                                         dir.file(".out") + "'");
  const json table = json::parse(rows);
  // The heading, two rows for the comments of q.gif and one for none.gif: a file without comments
  // still gets a row, its comment columns empty.
  ASSERT_EQ(4u, table.size());
  EXPECT_EQ((json{"file", "status", "n", "offset", "length", "where", "frame", "encoding", "text"}),
            table[0]);
  // The offset 13 is the 6-byte signature plus the 7-byte screen descriptor. The length 17 is 3
  // for the comma part, 8 for the quoted word, 2 for CR LF and 4 for "line".
  EXPECT_EQ(
      (json{"q.gif", "ok", "1", "13", "17", "before-frame", "1", "utf-8", "a, \"quoted\"\r\nline"}),
      table[1]);
  EXPECT_EQ("base64", table[2][7]);
  // The two bytes FF 00 come out as "/wA=".
  EXPECT_EQ(base64(std::string("\xff\x00", 2)), table[2][8]);
  EXPECT_EQ((json{"none.gif", "ok", "", "", "", "", "", "", ""}), table[3]);
}

TEST(MachineList, NoTextLeavesTheDataOut) {
  TempDir dir;
  writeLayouts(dir);
  const std::vector<json> list = records(listIn(dir, "--list --no-text a.gif").out);
  ASSERT_EQ(1u, list.size());
  // The key is absent, not null, which would mean bytes that are no valid text. The length, 3 for
  // "one", is still told.
  EXPECT_FALSE(list[0]["comments"][0].contains("text"));
  EXPECT_EQ(3, list[0]["comments"][0]["length"]);
}

TEST(MachineList, DirectoriesInByteOrderAndRecursionNeverThroughALink) {
  TempDir dir;
  const Bytes gif = GifBuilder().header().comment("x").image().trailer().bytes();
  dir.makeDir("t");
  dir.makeDir("t/sub");
  dir.makeDir("t/Upper");
  dir.write("t/b.gif", gif);
  dir.write("t/A.GIF", gif);
  // It starts like a GIF, but its name keeps it out unless --all-files is given.
  dir.write("t/notes.txt", std::string("GIF89a but not named so"));
  dir.write("t/sub/c.gif", gif);
  dir.write("t/Upper/d.Gif", gif);
  // The link leads from t/sub back to t, so a recursion that followed it would go round again.
  // Following t/linked would list c.gif a second time.
  symlink("..", dir.file("t/sub/loop").c_str());
  symlink("sub", dir.file("t/linked").c_str());
  symlink("b.gif", dir.file("t/e.gif").c_str());  // a link to a file is listed
  // Without -r only the directory's own entries count. Capitals sort before small letters in byte
  // order, so A.GIF comes before b.gif.
  EXPECT_EQ((std::vector<std::string>{"t/A.GIF", "t/b.gif", "t/e.gif"}),
            filesOf(records(listIn(dir, "--list t").out)));
  const Listed deep = listIn(dir, "--list -r t");
  EXPECT_EQ(0, deep.status);
  // The whole path is in byte order, not files first and directories after: t/Upper/d.Gif stands
  // between t/A.GIF and t/b.gif. The ending .gif matches in any case.
  EXPECT_EQ(
      (std::vector<std::string>{"t/A.GIF", "t/Upper/d.Gif", "t/b.gif", "t/e.gif", "t/sub/c.gif"}),
      filesOf(records(deep.out)));
  EXPECT_EQ((std::vector<std::string>{"t/A.GIF", "t/Upper/d.Gif", "t/b.gif", "t/e.gif",
                                      "t/notes.txt", "t/sub/c.gif"}),
            filesOf(records(listIn(dir, "--list -r --all-files t").out)));
}

TEST(MachineList, FilesFromWithNulSeparatedNamesHoldingNewlines) {
  TempDir dir;
  const Bytes gif = GifBuilder().header().comment("x").image().trailer().bytes();
  dir.write("two\nlines.gif", gif);
  dir.write("plain.gif", gif);
  // The explicit length keeps both NULs: 13 bytes and a NUL for the first name, 9 and a NUL for
  // the second, 24 in all.
  dir.write("names0", std::string("two\nlines.gif\0plain.gif\0", 24));
  const Listed r = listIn(dir, "--list --files-from - -0", "<names0");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ((std::vector<std::string>{"two\nlines.gif", "plain.gif"}), filesOf(records(r.out)));
  // Without -0 the names are separated by newlines: the empty line is skipped, the last name needs
  // no newline after it, and a name given twice is listed twice.
  dir.write("names", std::string("plain.gif\n\nplain.gif"));
  EXPECT_EQ((std::vector<std::string>{"plain.gif", "plain.gif"}),
            filesOf(records(listIn(dir, "--list --files-from names").out)));
}

TEST(MachineList, AGifOnStandardInputUnderTheNameGiven) {
  TempDir dir;
  writeLayouts(dir);
  const Listed r = listIn(dir, "--list - --stdin-name warc/record-7.gif", "cat a.gif |");
  EXPECT_EQ(0, r.status) << r.err;
  const std::vector<json> list = records(r.out);
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ("warc/record-7.gif", list[0]["file"]);
  EXPECT_EQ(2u, list[0]["comments"].size());
  // Standard input cannot be both the picture and the list of names, so this is bad usage.
  EXPECT_EQ(2, listIn(dir, "--list - --files-from -").status);
}

TEST(MachineList, RecordsInInputOrderWhateverTheNumberOfJobs) {
  TempDir dir;
  dir.makeDir("many");
  for (int i = 0; i < 300; ++i) {
    GifBuilder g;
    g.header();
    // Some files large, so that later ones are done first.
    if (i % 37 == 0) g.comment(std::string(300000, 'L'));
    g.comment("file " + std::to_string(i)).image().trailer();
    char name[32];
    // The zero padding makes the byte order of the names the numeric one: 002 comes before 010.
    std::snprintf(name, sizeof name, "many/%03d.gif", i);
    dir.write(name, g.bytes());
  }
  // The run with one worker is the reference. The others must match its output byte for byte,
  // which covers the content of the records as well as their order.
  const Listed one = listIn(dir, "--list --jobs 1 many");
  EXPECT_EQ(0, one.status);
  EXPECT_EQ(300u, records(one.out).size());
  for (const char* jobs : {"2", "16"}) {
    SCOPED_TRACE(jobs);
    const Listed r = listIn(dir, std::string("--list --jobs ") + jobs + " many");
    EXPECT_EQ(0, r.status);
    EXPECT_TRUE(r.out == one.out);
  }
}

TEST(MachineList, AFileAnotherRunIsChangingIsWaitedForThenInUse) {
  TempDir dir;
  writeLayouts(dir);
  // The lock is held by the test itself while the program runs as another process. It must last
  // until the listing has ended, so the file object is kept for the whole test.
  std::optional<File> held = File::openReadWrite(dir.file("a.gif"), NameForm::host);
  ASSERT_TRUE(held && held->tryLock(FileLock::exclusive));
  // The wait is limited to 0.2 seconds for a.gif. After that its record says "in use", the listing
  // goes on with b.gif, and the exit code is 1.
  const Listed r = listIn(dir, "--list --wait 0.2 a.gif b.gif");
  EXPECT_EQ(1, r.status);
  const std::vector<json> list = records(r.out);
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ("error", list[0]["status"]);
  EXPECT_EQ("in use", list[0]["error"]);
  EXPECT_EQ("ok", list[1]["status"]);
}

TEST(MachineList, NoProgressOrAnythingElseWithoutATerminal) {
  TempDir dir;
  writeLayouts(dir);
  const Listed r = listIn(dir, "--list a.gif");
  EXPECT_EQ("", r.err);
  EXPECT_EQ(1u, records(r.out).size());
}

// Standard error a terminal: once the run has taken more than a second (here, waiting for
// files another run holds), a progress line shows there, and none of it in the records;
// --quiet shows none.
TEST(MachineList, ProgressOnATerminalsStandardErrorAfterASecond) {
  if (!test::kHaveVirtualTerminal) GTEST_SKIP() << "no libvterm";
  TempDir dir;
  writeLayouts(dir);
  // A second file to lock, so that the run has two waits.
  dir.write("b2.gif", dir.read("b.gif"));
  std::optional<File> a = File::openReadWrite(dir.file("a.gif"), NameForm::host);
  std::optional<File> b = File::openReadWrite(dir.file("b2.gif"), NameForm::host);
  ASSERT_TRUE(a && a->tryLock(FileLock::exclusive) && b && b->tryLock(FileLock::exclusive));
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "--quiet" : "shown");
    test::PtyOptions options;
    // Only standard error is left on the terminal, so what the session shows there cannot be a
    // record.
    options.stdoutPath = dir.file("records");
    options.stdinPath = "/dev/null";
    test::PtySession pty(options);
    // With one worker the two waits follow each other: a.gif is given up after about 1.2 seconds
    // and b2.gif after about 2.4. In between, one file is done and more than a second has passed,
    // so the progress line can say "1 file". With more workers the waits would overlap and that
    // moment could be missed.
    std::vector<std::string> words = {"--list", "--jobs", "1",      "--wait",
                                      "1.2",    "a.gif",  "b2.gif", "c.gif"};
    if (quiet) words.push_back("--quiet");
    ASSERT_TRUE(pty.start(words, dir.path()));
    EXPECT_EQ(!quiet, pty.waitForText("gifscrib: 1 file, ", 2300));
    EXPECT_EQ(1, pty.waitExit());
    // A progress line that strayed into this file would be no valid record.
    const std::vector<json> list = records(readText(dir, "records"));
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ("in use", list[1]["error"]);
  }
}

// A file the user may not read: its record says why, the others are listed, exit 1.
TEST(MachineList, AnUnreadableFileGetsItsErrorRecord) {
  TempDir dir;
  writeLayouts(dir);
  // Root may read a file even with mode 0, so the listing has to run without root's rights for the
  // error to appear.
  chmod(dir.file("b.gif").c_str(), 0);
  const bool checked = test::checkWithoutRoot(dir.path(), [&] {
    const Listed r = listIn(dir, "--list b.gif a.gif");
    const std::vector<json> list = records(r.out);
    // The number of records is tested before any is indexed, so a short list gives false instead
    // of a read past its end.
    return r.status == 1 && list.size() == 2 && list[0]["status"] == "error" &&
           list[0]["error"] == "Permission denied" && list[1]["status"] == "ok";
  });
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace gifscrib
