// The built program's writes for scripts: each operation on the table of layouts leaves
// exactly the expected bytes, every frame decodes to the same pixels in gifsicle and
// Pillow and the remaining comments read back byte for byte; the records and exit codes;
// --dry-run and --backup; --extract into a pipe with every byte value; --copy-from and
// --restore after a re-encoding that dropped the comments; read-only files; and a strip
// of a large file killed at many instants leaves the old file or the new one, whole, and
// nothing the next run does not remove.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "machine/write_layouts.h"
#include "support/corpus.h"
#include "support/gif_pieces.h"
#include "support/json_lines.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace gifscrib {
namespace {

using nlohmann::json;
using test::Bytes;
using test::commandOutput;
using test::commandStatus;
using test::GifPieces;
using test::Piece;
using test::PieceKind;
using test::TempDir;
using test::toolInstalled;

const char kPython[] = "/usr/bin/python3";

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

Ran runIn(const TempDir& dir, const std::string& words, const std::string& input = "</dev/null") {
  Ran r;
  r.status = commandStatus("cd '" + dir.path() + "' && " GIFSCRIB_BINARY " " + words + " " + input +
                           " >.out 2>.err");
  r.out = textOf(dir.read(".out"));
  r.err = textOf(dir.read(".err"));
  std::remove(dir.file(".out").c_str());
  std::remove(dir.file(".err").c_str());
  return r;
}

std::vector<json> records(const std::string& out) { return test::jsonLines(out); }

std::string quoted(const std::string& path) { return "'" + path + "'"; }

bool pillowInstalled() {
  return commandStatus(std::string(kPython) + " -c 'import PIL' >/dev/null 2>&1") == 0;
}

// Pillow's frames, each as a digest of its RGBA pixels.
std::string pillowFrames(const std::string& path) {
  const std::string script =
      "from PIL import Image, ImageSequence\nimport hashlib, sys\ntry:\n"
      "    for f in ImageSequence.Iterator(Image.open(sys.argv[1])):\n"
      "        print(hashlib.sha1(f.convert('RGBA').tobytes()).hexdigest())\n"
      "except Exception as e:\n    print('error', e)\n";
  return commandOutput(std::string(kPython) + " -c \"" + script + "\" " + quoted(path) + " 2>&1");
}

// gifsicle's frames written out again unoptimised, without comments and extensions, as a
// digest.
std::string gifsicleFrames(const std::string& path) {
  return commandOutput("gifsicle --no-comments --no-extensions -U <" + quoted(path) +
                       " 2>/dev/null | sha1sum");
}

// The comments Pillow reads is one per frame at most; exiftool reads every one with -a.
// gifsicle's own escapes are read back as in the interoperability tests: its --info
// comment lines, unescaped.
std::vector<std::string> gifsicleComments(const std::string& path) {
  const std::string script =
      "import re,sys\nout=[];ends=[]\n"
      "for line in sys.stdin.read().split('\\n'):\n"
      "    m=re.match(r'^(  end|    ) comment (.*)$', line)\n"
      "    if m: (ends if m.group(1)=='  end' else out).append(m.group(2))\n"
      "for c in out+ends: print(c)\n";
  const std::string lines = commandOutput("gifsicle --info " + quoted(path) + " 2>/dev/null | " +
                                          kPython + " -c \"" + script + "\"");
  std::vector<std::string> comments;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    comments.push_back(lines.substr(at, end - at));
    at = end + 1;
  }
  return comments;
}

struct CliOperation {
  const char* words;
  std::function<Bytes(const test::WriteLayout&)> expected;
};

std::vector<std::size_t> commentPieces(const GifPieces& pieces) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < pieces.pieces().size(); ++i) {
    if (pieces.pieces()[i].kind == PieceKind::comment) at.push_back(i);
  }
  return at;
}

std::vector<CliOperation> cliOperations() {
  return {
      {"--remove last",
       [](const test::WriteLayout& l) {
         const std::vector<std::size_t> at = commentPieces(l.pieces);
         const std::size_t last = at.empty() ? l.pieces.pieces().size() : at[at.size() - 1];
         return l.pieces.without([=](const Piece&, std::size_t i) { return i == last; });
       }},
      {"--remove all",
       [](const test::WriteLayout& l) {
         return l.pieces.without(
             [](const Piece& p, std::size_t) { return p.kind == PieceKind::comment; });
       }},
      {"--strip",
       [](const test::WriteLayout& l) {
         return l.pieces.without([](const Piece& p, std::size_t) {
           return p.kind == PieceKind::comment || p.kind == PieceKind::bareComment;
         });
       }},
      {"--strip=application,trailing",
       [](const test::WriteLayout& l) {
         bool behind = false;
         return l.pieces.without([&](const Piece& p, std::size_t) {
           const bool drop = (behind && !l.damaged) ||
                             (p.kind == PieceKind::application && p.data != "NETSCAPE2.0");
           behind = behind || p.kind == PieceKind::trailer;
           return drop;
         });
       }},
      {"--add 'a new comment'",
       [](const test::WriteLayout& l) {
         return l.damaged ? l.pieces.bytes() : l.pieces.withCommentsAdded({"a new comment"});
       }},
  };
}

TEST(MachineWrite, EveryOperationOnEveryLayoutAndThePixelsStay) {
  const bool gifsicle = toolInstalled("gifsicle");
  const bool pillow = pillowInstalled();
  for (const test::WriteLayout& layout : test::writeLayouts()) {
    SCOPED_TRACE(layout.name);
    for (const CliOperation& op : cliOperations()) {
      SCOPED_TRACE(op.words);
      TempDir dir;
      const Bytes before = layout.pieces.bytes();
      dir.write("pic.gif", before);
      const std::string framesBefore = gifsicle ? gifsicleFrames(dir.file("pic.gif")) : "";
      const std::string pixelsBefore = pillow ? pillowFrames(dir.file("pic.gif")) : "";
      const Ran r = runIn(dir, std::string(op.words) + " pic.gif");
      const Bytes expected = op.expected(layout);
      EXPECT_EQ(expected, dir.read("pic.gif"));
      EXPECT_EQ(std::vector<std::string>{"pic.gif"}, dir.names());
      const std::vector<json> list = records(r.out);
      ASSERT_EQ(1u, list.size()) << r.out << r.err;
      EXPECT_EQ(static_cast<std::int64_t>(before.size()), list[0]["size_before"]);
      EXPECT_EQ(static_cast<std::int64_t>(expected.size()), list[0]["size_after"]);
      EXPECT_EQ(expected != before, list[0]["changed"].get<bool>());
      // The record describes the file as a listing of it does now.
      json listed = records(runIn(dir, "--list pic.gif").out).at(0);
      json written = list[0];
      for (const char* key : {"changed", "size_before", "size_after", "removed", "added"}) {
        written.erase(key);
      }
      if (written["status"] != "error") {
        EXPECT_EQ(listed, written);
      }
      if (layout.damaged) continue;
      EXPECT_EQ(0, r.status) << r.err;
      if (gifsicle) {
        EXPECT_EQ(framesBefore, gifsicleFrames(dir.file("pic.gif")));
      }
      if (pillow) {
        EXPECT_EQ(pixelsBefore, pillowFrames(dir.file("pic.gif")));
      }
    }
  }
}

// Real encoders' files: after each change gifsicle and Pillow decode the same frames, and
// the comments that stay are the same bytes, in order.
TEST(MachineWrite, EncoderFilesDecodeToTheSameFrames) {
  if (!toolInstalled("gifsicle")) GTEST_SKIP() << "gifsicle is not installed";
  const bool pillow = pillowInstalled();
  std::vector<std::string> paths;
  for (const char* dir : {"/tests/data/encoded", "/tests/data/gif-corpus"}) {
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(GIFSCRIB_SOURCE_DIR) + dir)) {
      if (e.path().extension() == ".gif") paths.push_back(e.path().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    for (const char* words : {"--strip=comments,xmp,icc,application,plain-text,trailing",
                              "--remove 1", "--add 'added by the test'"}) {
      SCOPED_TRACE(words);
      TempDir dir;
      std::filesystem::copy_file(path, dir.file("pic.gif"));
      const std::string frames = gifsicleFrames(dir.file("pic.gif"));
      const std::string pixels = pillow ? pillowFrames(dir.file("pic.gif")) : "";
      std::vector<std::string> comments = gifsicleComments(dir.file("pic.gif"));
      const Ran r = runIn(dir, std::string(words) + " pic.gif");
      const std::vector<json> list = records(r.out);
      ASSERT_EQ(1u, list.size()) << r.err;
      if (list[0]["status"] != "ok") continue;  // damaged files are the engine tests' part
      EXPECT_EQ(frames, gifsicleFrames(dir.file("pic.gif")));
      if (pillow) {
        EXPECT_EQ(pixels, pillowFrames(dir.file("pic.gif")));
      }
      const std::string w = words;
      if (w.starts_with("--strip")) {
        EXPECT_TRUE(gifsicleComments(dir.file("pic.gif")).empty());
      } else if (w.starts_with("--add")) {
        comments.push_back("added by the test");
        EXPECT_EQ(comments, gifsicleComments(dir.file("pic.gif")));
      }
    }
  }
}

TEST(MachineWrite, RecordsAndExitCodes) {
  TempDir dir;
  const GifPieces three =
      GifPieces().screen().comment("1").image().comment("2").comment("3").trailer();
  dir.write("a.gif", three.bytes());
  dir.write("b.gif", GifPieces().screen().image().trailer().bytes());
  Ran r = runIn(dir, "--remove 2-3 a.gif b.gif");
  EXPECT_EQ(1, r.status);  // b.gif has no comment 2
  std::vector<json> list = records(r.out);
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(json::array({2, 3}), list[0]["removed"]);
  EXPECT_EQ(true, list[0]["changed"]);
  EXPECT_EQ(1u, list[0]["comments"].size());
  EXPECT_EQ("error", list[1]["status"]);
  EXPECT_EQ("not changed: there is no comment 2 (the file holds 0)", list[1]["error"]);
  EXPECT_EQ(false, list[1]["changed"]);
  EXPECT_EQ(GifPieces().screen().image().trailer().bytes(), dir.read("b.gif"));
  // Bad usage: one line on standard error, exit 2, nothing changed.
  for (const char* words :
       {"--remove 0 a.gif", "--strip=exif a.gif", "--extract 1 a.gif", "--remove 1 --strip a.gif",
        "--strip xmp a.gif", "--separator x --remove 1 a.gif"}) {
    SCOPED_TRACE(words);
    r = runIn(dir, words);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  }
  EXPECT_EQ(GifPieces().screen().comment("1").image().trailer().bytes(), dir.read("a.gif"));
}

// Over many files, new files are put in place in batches: every record still comes in
// input order and tells what its file now holds, and a file named again (directly or
// through a link) after its new one was written waits for no one.
TEST(MachineWrite, AStripOverManyFilesKeepsTheOrderAndEveryFile) {
  TempDir dir;
  const Bytes stripped = GifPieces().screen().image().trailer().bytes();
  const auto layoutOf = [](int i) {
    switch (i % 4) {
      case 0: return GifPieces().screen().comment("before").image().trailer();  // replaced
      case 1: return GifPieces().screen().image().trailer();                    // unchanged
      case 2: return GifPieces().screen().image().comment("last").trailer();    // in place
      default: return GifPieces().screen().comment("a").image().comment("b").trailer();
    }
  };
  std::string words = "--strip";
  std::vector<std::string> names;
  for (int i = 0; i < 150; ++i) {
    const std::string name = "f" + std::to_string(1000 + i) + ".gif";
    dir.write(name, layoutOf(i).bytes());
    names.push_back(name);
  }
  dir.write("plain.txt", Bytes{'n', 'o'});
  names.insert(names.begin() + 70, "plain.txt");
  ASSERT_EQ(0, ::symlink("f1148.gif", dir.file("link.gif").c_str()));
  names.push_back("f1147.gif");
  names.push_back("link.gif");
  for (const std::string& name : names) words += " " + name;
  const Ran r = runIn(dir, "--wait 30 " + words);
  EXPECT_EQ(1, r.status) << r.err;  // plain.txt is no GIF
  const std::vector<json> list = records(r.out);
  ASSERT_EQ(names.size(), list.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(names[i], list[i]["file"]);
    if (names[i] == "plain.txt") continue;
    EXPECT_EQ(0u, list[i]["comments"].size());
    EXPECT_EQ(static_cast<std::int64_t>(stripped.size()), list[i]["size_after"]);
  }
  EXPECT_EQ(false, list[names.size() - 2]["changed"]);  // f1147.gif again: already stripped
  EXPECT_EQ(false, list[names.size() - 1]["changed"]);
  for (int i = 0; i < 150; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stripped, dir.read("f" + std::to_string(1000 + i) + ".gif"));
  }
  EXPECT_EQ(names.size() - 1, dir.names().size());  // no temporary file left
}

TEST(MachineWrite, ADryRunSaysWhatWouldChangeAndChangesNothing) {
  TempDir dir;
  const Bytes before = GifPieces().screen().comment("x").image().xmp().trailer().bytes();
  dir.write("a.gif", before);
  const Ran r = runIn(dir, "--strip=comments,xmp --dry-run a.gif");
  EXPECT_EQ(0, r.status) << r.err;
  const std::vector<json> list = records(r.out);
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(true, list[0]["changed"]);
  EXPECT_EQ(json::array({1}), list[0]["removed"]);
  const Bytes after = GifPieces().screen().image().trailer().bytes();
  EXPECT_EQ(static_cast<std::int64_t>(after.size()), list[0]["size_after"]);
  EXPECT_EQ(before, dir.read("a.gif"));
  EXPECT_EQ(std::vector<std::string>{"a.gif"}, dir.names());
}

TEST(MachineWrite, ABackupIsTheOldFileUnderTheNextFreeNumber) {
  TempDir dir;
  const Bytes before = GifPieces().screen().comment("x").image().comment("y").trailer().bytes();
  dir.write("a.gif", before);
  dir.write("a.BK1", std::string("an older backup"));
  const Ran r = runIn(dir, "--remove 1 --backup a.gif");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(before, dir.read("a.BK2"));
  EXPECT_EQ(GifPieces().screen().image().comment("y").trailer().bytes(), dir.read("a.gif"));
  EXPECT_EQ((std::vector<std::string>{"a.BK1", "a.BK2", "a.gif"}), dir.names());
}

TEST(MachineWrite, ExtractIntoAPipeCarriesEveryByteValueAndNothingElse) {
  TempDir dir;
  const std::string all = test::everyByteValue();
  dir.write("a.gif", GifPieces().screen().comment(all).image().comment("second").trailer().bytes());
  dir.write("b.gif", GifPieces().screen().comment("third").image().trailer().bytes());
  Ran r = runIn(dir, "--extract all --output - a.gif b.gif", "</dev/null | cat");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(all + "second" + "third", r.out);
  r = runIn(dir, "--extract 1,last --output - --separator '\\0\\n' a.gif b.gif");
  EXPECT_EQ(all + std::string("\0\n", 2) + "second" + std::string("\0\n", 2) + "third", r.out);
  // Into a file: created whole, never over one that exists; the records on standard output.
  r = runIn(dir, "--extract last --output out.bin a.gif");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("second", textOf(dir.read("out.bin")));
  EXPECT_EQ(1u, records(r.out).size());
  r = runIn(dir, "--extract last --output out.bin a.gif");
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("second", textOf(dir.read("out.bin")));
  // A comment a file lacks: said on standard error, exit 1, the rest still extracted.
  r = runIn(dir, "--extract 2 --output - a.gif b.gif");
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("second", r.out);
  EXPECT_NE(std::string::npos, r.err.find("b.gif")) << r.err;
}

TEST(MachineWrite, CopyFromAddsWhatTheFileDoesNotHoldInOrder) {
  TempDir dir;
  dir.write("src.gif", GifPieces()
                           .screen()
                           .comment("a")
                           .image()
                           .comment("b")
                           .comment("a")
                           .comment("c")
                           .trailer()
                           .bytes());
  dir.write("dst.gif", GifPieces().screen().image().comment("b").trailer().bytes());
  const Ran r = runIn(dir, "--copy-from src.gif dst.gif");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(GifPieces().screen().image().comment("b").trailer().bytes().size() +
                test::commentExtension("a").size() * 2 + test::commentExtension("c").size(),
            dir.read("dst.gif").size());
  EXPECT_EQ(GifPieces().screen().image().comment("b").trailer().withCommentsAdded({"a", "a", "c"}),
            dir.read("dst.gif"));
  EXPECT_EQ(json::array({2, 3, 4}), records(r.out)[0]["added"]);
}

// An optimiser or converter that drops the comments: the listing taken before puts them
// back, in order; a second restore finds them there and adds nothing.
TEST(MachineWrite, RestoreAfterAReencodingThatDroppedTheComments) {
  struct Tool {
    const char* name;
    const char* command;
  };
  const Tool tools[] = {{"gifsicle", "gifsicle -b -O2 --no-comments pic.gif"},
                        {"convert", "convert pic.gif -strip pic.gif"}};
  const std::string binary = std::string(test::everyByteValue());
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.name);
    if (!toolInstalled(tool.name)) continue;
    TempDir dir;
    std::filesystem::copy_file(
        std::string(GIFSCRIB_SOURCE_DIR) + "/tests/data/encoded/animation-im.gif",
        dir.file("plain.gif"));
    ASSERT_EQ(0, runIn(dir, "--add 'first comment' plain.gif").status);
    std::filesystem::rename(dir.file("plain.gif"), dir.file("pic.gif"));
    dir.write("data.bin", binary);
    ASSERT_EQ(0, runIn(dir, "--add-file data.bin pic.gif").status);
    ASSERT_EQ(0, runIn(dir, "--add ''  pic.gif").status);
    const Ran listed = runIn(dir, "--list pic.gif");
    dir.write("records.jsonl", listed.out);
    ASSERT_EQ(0, commandStatus("cd '" + dir.path() + "' && " + tool.command + " 2>/dev/null"));
    ASSERT_TRUE(records(runIn(dir, "--list pic.gif").out)[0]["comments"].empty());
    const Ran r = runIn(dir, "--restore records.jsonl pic.gif");
    EXPECT_EQ(0, r.status) << r.err;
    const std::vector<json> after = records(r.out);
    ASSERT_EQ(1u, after.size());
    const json was = records(listed.out)[0]["comments"];
    const json now = after[0]["comments"];
    ASSERT_EQ(was.size(), now.size());
    for (std::size_t i = 0; i < was.size(); ++i) {
      EXPECT_EQ(was[i]["text"], now[i]["text"]);
      EXPECT_EQ(was[i]["base64"], now[i]["base64"]);
    }
    EXPECT_EQ("", now[now.size() - 1]["text"]);
    const Ran again = runIn(dir, "--restore records.jsonl pic.gif");
    EXPECT_EQ(false, records(again.out)[0]["changed"]);
  }
}

TEST(MachineWrite, AReadOnlyFileIsLeftAsItWasWithAClearError) {
  TempDir dir;
  const Bytes before = GifPieces().screen().comment("x").image().trailer().bytes();
  dir.write("a.gif", before);
  ASSERT_EQ(0, ::chmod(dir.file("a.gif").c_str(), 0444));
  std::string out;
  const bool refused = test::checkWithoutRoot(dir.path(), [&] {
    const int status =
        commandStatus("cd '" + dir.path() +
                      "' && " GIFSCRIB_BINARY " --remove 1 a.gif </dev/null >.out 2>/dev/null");
    return status == 256 * 1 || status == 1;
  });
  EXPECT_TRUE(refused);
  const std::vector<json> list = records(textOf(dir.read(".out")));
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ("cannot be opened for writing (read-only)", list[0]["error"]);
  EXPECT_EQ(before, dir.read("a.gif"));
}

// A run that waits for a file another program holds, while a machine write puts a new
// file under its name, goes on with the new file: its change is not lost with the old one.
TEST(MachineWrite, ARunWaitingForAReplacedFileChangesTheNewOne) {
  struct Case {
    const char* name;
    const char* words;
  };
  const Case cases[] = {{"the DOS embedding", "pic.gif '\"added\"'"},
                        {"a machine addition", "--add added --wait 20 pic.gif"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("pic.gif", GifPieces().screen().comment("old").image().trailer().bytes());
    // An exclusive lock of the kind the program takes, held by another process.
    const std::string holder =
        std::string(kPython) +
        " -c 'import fcntl,os,struct,sys,time\n"
        "fd=os.open(sys.argv[1],os.O_RDWR)\n"
        "fcntl.fcntl(fd,fcntl.F_OFD_SETLK,struct.pack(\"hhqqi4x\",fcntl.F_WRLCK,0,0,0,0))\n"
        "open(sys.argv[2],\"w\").close()\n"
        "time.sleep(3)' pic.gif .locked";
    const std::string script = "cd '" + dir.path() + "' && (" + holder + " &) && " +
                               "while [ ! -e .locked ]; do sleep 0.01; done && "
                               "(" GIFSCRIB_BINARY " " +
                               c.words + " </dev/null >/dev/null 2>&1 &" +
                               " echo $! >.pid) && sleep 0.5 && "
                               "cp pic.gif new.gif && " GIFSCRIB_BINARY
                               " --remove 1 --wait 0 new.gif >/dev/null && mv new.gif pic.gif && "
                               "while kill -0 $(cat .pid) 2>/dev/null; do sleep 0.05; done";
    ASSERT_EQ(0, commandStatus(script));
    const Bytes now = dir.read("pic.gif");
    const std::string text(now.begin(), now.end());
    EXPECT_EQ(std::string::npos, text.find("old"));    // the new file...
    EXPECT_NE(std::string::npos, text.find("added"));  // ...with the waiting run's change
  }
}

// A strip of a large file whose comments sit near its start is killed outright at
// instants over its run: the name holds the old bytes or the new ones, whole, and the
// next run removes what the killed one left.
TEST(MachineWrite, AStripKilledAtAnyInstantLeavesOldOrNewAndNoLeftover) {
  TempDir dir;
  GifPieces pieces;
  pieces.screen().comment("near the start").xmp();
  const Bytes image = GifPieces().image().bytes();
  Bytes big = pieces.bytes();
  const Bytes stripped0 = GifPieces().screen().bytes();
  Bytes body;
  while (body.size() < (24u << 20)) body.insert(body.end(), image.begin(), image.end());
  big.insert(big.end(), body.begin(), body.end());
  big.push_back(0x3B);
  Bytes stripped = stripped0;
  stripped.insert(stripped.end(), body.begin(), body.end());
  stripped.push_back(0x3B);
  // One run's duration, to spread the kills over.
  dir.write("pic.gif", big);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(0, runIn(dir, "--strip=comments,xmp pic.gif").status);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(stripped, dir.read("pic.gif"));
  int sawOld = 0, sawNew = 0;
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    dir.write("pic.gif", big);
    const pid_t child = fork();
    if (child == 0) {
      ::chdir(dir.path().c_str());
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(GIFSCRIB_BINARY, GIFSCRIB_BINARY, "--strip=comments,xmp", "pic.gif", nullptr);
      ::_exit(127);
    }
    std::this_thread::sleep_for(took * k / 10);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const Bytes now = dir.read("pic.gif");
    EXPECT_TRUE(now == big || now == stripped);
    (now == big ? sawOld : sawNew)++;
    // The next run on the file removes any leftover and does its own change.
    ASSERT_EQ(0, runIn(dir, "--strip=comments,xmp pic.gif").status);
    EXPECT_EQ(stripped, dir.read("pic.gif"));
    EXPECT_EQ(std::vector<std::string>{"pic.gif"}, dir.names());
  }
  EXPECT_GT(sawOld + sawNew, 0);
}

}  // namespace
}  // namespace gifscrib
