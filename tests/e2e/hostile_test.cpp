// The built program, without a terminal, on inputs meant to break it: special files named
// like GIF files, files too short to be GIF files, files and directories it may not
// write, a full disk, a file past 4 GiB, control bytes in comments and names, a very long
// comment, a flood of false comment starts and arguments past every limit. Each run must
// end with its stated outcome and leave the GIF file as it was unless it was to change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/detached_run.h"
#include "support/gif_builder.h"
#include "support/pty_session.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::DetachedRun;
using test::GifBuilder;
using test::runDetached;
using test::TempDir;

const char kNoGif[] = "\nPROBLEM: No valid GIF file has been specified.\n";

Bytes gifWithComment(const std::string& text) {
  return GifBuilder().paletteHeader().image().comment(text).trailer().bytes();
}

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Whether text is UTF-8 holding no control character but the line feed: nothing in it
// can be taken by a terminal as a command.
bool onlyPrintableUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if ((b < 0x20 && b != '\n') || b == 0x7F) return false;
      ++i;
      continue;
    }
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    std::uint32_t code = b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    if (code >= 0x80 && code <= 0x9F) return false;  // the C1 controls, CSI among them
    i += static_cast<std::size_t>(length);
  }
  return true;
}

TEST(HostileInputs, SpecialFilesNamedLikeAGifAreNeverOpened) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;  // at the host path; false: cannot here
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }},
      {"a directory", [](const std::string& p) { return mkdir(p.c_str(), 0777) == 0; }},
      {"a link to a device",
       [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
      {"a device node",
       [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
      {"a dangling link",
       [](const std::string& p) { return symlink("NOWHERE.GIF", p.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Bytes ok = gifWithComment("hello");
    dir.write("OK.GIF", ok);
    if (!c.make(dir.file("PIC.GIF")) || !c.make(dir.file("NOTES.TXT"))) continue;  // no mknod here

    DetachedRun r = runDetached({"pic"});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ(kNoGif, r.out);
    // As the text to embed it cannot be opened either, and nothing waits on it.
    r = runDetached({"ok", "notes.txt"});
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ("\nPROBLEM: File  NOTES.TXT  could not be opened.\n", r.out);
    // The scan passes it over.
    r = runDetached({"/a"});
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ("\nOK.GIF       contains 1 comment only.\n", r.out);
    EXPECT_EQ(ok, dir.read("OK.GIF"));
  }
}

TEST(HostileInputs, FilesOfZeroToSixBytes) {
  const std::vector<std::vector<std::string>> requests = {{"pic"},
                                                          {"pic", "/v"},
                                                          {"pic", "/x"},
                                                          {"pic", "/rx"},
                                                          {"pic", "/c"},
                                                          {"pic", "\"abc\""},
                                                          {"pic", "/t-", "\"abc\""}};
  for (std::size_t n = 0; n <= 6; ++n) {
    const std::string signature = "GIF89a";
    const Bytes before(signature.begin(), signature.begin() + static_cast<long>(n));
    for (const auto& args : requests) {
      SCOPED_TRACE(std::to_string(n) + " bytes, " + args.back());
      TempDir dir;
      dir.write("PIC.GIF", before);
      const DetachedRun r = runDetached(args);
      EXPECT_EQ(n < 6 ? 1 : 0, r.exitCode);
      if (n < 6) {
        EXPECT_EQ(kNoGif, r.out);
        EXPECT_EQ(before, dir.read("PIC.GIF"));
        continue;
      }
      // A bare signature is a GIF file without comments; a comment goes behind it.
      if (args.back() == "\"abc\"") {
        EXPECT_EQ("\nEmbedding  \" text \"  in PIC.GIF ...\nCompleted.\n", r.out);
        EXPECT_EQ(GifBuilder()
                      .raw(before)
                      .raw(Bytes{0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00, 0x3B})
                      .bytes(),
                  dir.read("PIC.GIF"));
      } else if (args.back() == "/c") {
        EXPECT_EQ("\nNOTE: The specified GIF file does not end in 00h or 1Ah.\n", r.out);
        EXPECT_EQ(before, dir.read("PIC.GIF"));
      } else {
        // No progress line is drawn for a file with nothing to search, so the sentence
        // that replaces the header line two rows up lands on the empty line above it.
        EXPECT_EQ("PIC.GIF does not contain any comments.\n", r.out);
        EXPECT_EQ(before, dir.read("PIC.GIF"));
      }
      EXPECT_FALSE(dir.exists("X1.TXT"));
    }
  }
}

// Permissions bind only where the program does not run as root.
TEST(HostileInputs, ReadOnlyGifAndReadOnlyDirectory) {
  TempDir dir;
  const Bytes gif = gifWithComment("hello");
  dir.write("ROF.GIF", gif);
  ASSERT_EQ(0, chmod(dir.file("ROF.GIF").c_str(), 0444));
  dir.makeDir("RO");
  dir.write("RO/PIC.GIF", gif);
  ASSERT_EQ(0, chmod(dir.file("RO/PIC.GIF").c_str(), 0666));
  ASSERT_EQ(0, chmod(dir.file("RO").c_str(), 0555));
  const std::string path = dir.path();
  EXPECT_TRUE(test::checkWithoutRoot(path, [&] {
    bool ok = true;
    auto expect = [&ok](bool holds, const std::string& what) {
      if (!holds) std::fprintf(stderr, "failed: %s\n", what.c_str());
      ok = ok && holds;
    };
    // A GIF file that cannot be written is viewed, not changed.
    DetachedRun r = runDetached({"rof", "/v"});
    expect(r.exitCode == 0 && r.out.ends_with("reads:\n\nhello\n"), "read-only GIF: " + r.out);
    // Nothing can be created beside a GIF file in a read-only directory.
    r = runDetached({"ro\\pic", "/x"});
    expect(r.exitCode == 5 && r.out.find("\nRuntime error 5: create ") != std::string::npos,
           "extraction: " + r.out);
    r = runDetached({"ro\\pic", "/b", "/rx"});
    expect(
        r.exitCode == 5 &&
            r.out.find("Making backup RO\\PIC.BK1 of RO\\PIC.GIF ...\nRuntime error 5: create ") !=
                std::string::npos,
        "backup: " + r.out);
    return ok;
  }));
  EXPECT_EQ((std::vector<std::string>{"PIC.GIF"}), [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("RO")))
      names.push_back(e.path().filename());
    return names;
  }());
  EXPECT_EQ(gif, dir.read("RO/PIC.GIF"));
  EXPECT_EQ(gif, dir.read("ROF.GIF"));
}

// A GIF file the user may read but not write (0444, or another user's 0644 file): counted,
// viewed and extracted; every change refused before anything is done, the file untouched.
TEST(HostileInputs, AGifTheUserMayOnlyReadIsReadAndNeverChanged) {
  TempDir dir;
  const Bytes gif = gifWithComment("hello");
  dir.write("MINE.GIF", gif);
  ASSERT_EQ(0, chmod(dir.file("MINE.GIF").c_str(), 0444));
  std::vector<std::string> names = {"MINE"};
  if (geteuid() == 0) {  // the check runs as nobody: root's own file is another user's
    dir.write("THEIRS.GIF", gif);
    ASSERT_EQ(0, chmod(dir.file("THEIRS.GIF").c_str(), 0644));
    names.push_back("THEIRS");
  }
  dir.write("NOTE.TXT", "text");
  ASSERT_EQ(0, chmod(dir.file("NOTE.TXT").c_str(), 0666));
  const std::vector<std::vector<std::string>> changes = {
      {"/rx"}, {"/r"}, {"/c"}, {"/87"}, {"/89"}, {"\"new\""}, {"NOTE.TXT"}, {"/b", "/rx"}};
  EXPECT_TRUE(test::checkWithoutRoot(dir.path(), [&] {
    bool ok = true;
    auto expect = [&ok](bool holds, const std::string& what) {
      if (!holds) std::fprintf(stderr, "failed: %s\n", what.c_str());
      ok = ok && holds;
    };
    for (const std::string& name : names) {
      DetachedRun r = runDetached({name});
      expect(r.exitCode == 0 && r.out == "\n" + name + ".GIF contains one comment only.\n",
             "count: " + r.out);
      r = runDetached({name, "/v"});
      expect(r.exitCode == 0 && r.out.ends_with("reads:\n\nhello\n"), "view: " + r.out);
      r = runDetached({name, "/x"});
      expect(r.exitCode == 0 && dir.exists("X1.TXT") &&
                 dir.read("X1.TXT") == Bytes{'h', 'e', 'l', 'l', 'o'},
             "extraction: " + r.out);
      std::remove("X1.TXT");
      for (const std::vector<std::string>& change : changes) {
        std::vector<std::string> args{name};
        args.insert(args.end(), change.begin(), change.end());
        r = runDetached(args);
        std::string line = "PROBLEM: The GIF file  " + name +
                           ".GIF  cannot be changed (read-only or no permission).";
        if (line.size() > 80) line.insert(80, "\n");  // the screen's width
        expect(r.exitCode == 1 && r.err.empty() && r.out == "\n" + line + "\n",
               "change " + change.front() + ": " + r.out);
      }
    }
    return ok;
  }));
  for (const std::string& name : names) EXPECT_EQ(gif, dir.read(name + ".GIF")) << name;
  EXPECT_FALSE(dir.exists("MINE.BK1"));
  EXPECT_FALSE(dir.exists("X1.TXT"));
}

// Files run out of room: on a small file system when one can be mounted here, otherwise
// under a file-size limit. The embedding, the backup and the extraction each fail with
// the run-time error, leave the GIF file as it was and leave no part of a new file.
TEST(HostileInputs, NoRoomForTheChange) {
  TempDir dir;
  dir.makeDir("FULL");
  const std::string full = dir.file("FULL");
  const bool mounted =
      geteuid() == 0 &&
      std::system(("mount -t tmpfs -o size=512k tmpfs '" + full + "' 2>/dev/null").c_str()) == 0;
  const long limit = mounted ? 0 : 256 * 1024;
  struct Unmount {
    bool active;
    std::string path;
    ~Unmount() {
      if (active) std::system(("umount '" + path + "'").c_str());
    }
  } unmount{mounted, full};

  const std::string text(280 * 1024, 't');
  const Bytes gif = gifWithComment(text);  // about 281 KiB: half of the room
  dir.write("FULL/PIC.GIF", gif);
  dir.write("NOTES.TXT", std::string(1 << 20, 'n'));
  struct Case {
    std::vector<std::string> args;
    const char* announcement;
  };
  const Case cases[] = {
      {{"full\\pic", "notes.txt"}, "Embedding NOTES.TXT in FULL\\PIC.GIF ..."},
      {{"full\\pic", "/b"}, "Making backup FULL\\PIC.BK1 of FULL\\PIC.GIF ..."},
      {{"full\\pic", "/x"}, "Extracting Last Comment to FULL\\X1.TXT ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.announcement);
    const DetachedRun r = runDetached(c.args, {}, limit);
    EXPECT_EQ(101, r.exitCode) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(std::string(c.announcement) + "\nRuntime error 101: "))
        << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("Completed.")) << r.out;
    EXPECT_EQ(gif, dir.read("FULL/PIC.GIF"));
    EXPECT_FALSE(dir.exists("FULL/PIC.BK1"));
    EXPECT_FALSE(dir.exists("FULL/X1.TXT"));
  }
}

// A sparse file of more than 4 GiB with its comment near the end: viewed, extracted, a
// new comment embedded behind it and removed again. (Counting is left out: the forward
// search reads all 4 GiB.)
TEST(HostileInputs, GifLargerThanFourGigabytes) {
  TempDir dir;
  const std::int64_t size = (std::int64_t{1} << 32) + 30000;
  const Bytes head = GifBuilder().paletteHeader().image().bytes();
  const Bytes tail = GifBuilder().comment("hello").trailer().bytes();
  dir.write("HUGE.GIF", head);
  std::error_code ec;
  std::filesystem::resize_file(dir.file("HUGE.GIF"), static_cast<std::uintmax_t>(size), ec);
  struct stat st {};
  if (ec || stat(dir.file("HUGE.GIF").c_str(), &st) != 0 || st.st_blocks * 512 > (1 << 24)) {
    GTEST_SKIP() << "the file system cannot make sparse files";
  }
  auto writeAt = [&](std::int64_t at, const Bytes& bytes) {
    std::fstream io(dir.file("HUGE.GIF"), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(at);
    io.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  };
  auto endBytes = [&](std::size_t n) {
    std::ifstream in(dir.file("HUGE.GIF"), std::ios::binary);
    in.seekg(-static_cast<std::streamoff>(n), std::ios::end);
    Bytes bytes(n);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
    return bytes;
  };
  writeAt(size - static_cast<std::int64_t>(tail.size()), tail);

  DetachedRun r = runDetached({"huge", "/v"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_TRUE(r.out.ends_with("\nThe Last Comment in HUGE.GIF reads:\n\nhello\n")) << r.out;
  r = runDetached({"huge", "/x"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ((Bytes{'h', 'e', 'l', 'l', 'o'}), dir.read("X1.TXT"));

  r = runDetached({"huge", "\"abc\""});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(size + 7, static_cast<std::int64_t>(std::filesystem::file_size(dir.file("HUGE.GIF"))));
  Bytes embedded(tail.begin(), tail.end() - 1);
  embedded.insert(embedded.end(), {0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00, 0x3B});
  EXPECT_EQ(embedded, endBytes(embedded.size()));

  r = runDetached({"huge", "/rx"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_TRUE(r.out.ends_with("\nHUGE.GIF truncated from start of Last Comment.\n")) << r.out;
  EXPECT_EQ(size, static_cast<std::int64_t>(std::filesystem::file_size(dir.file("HUGE.GIF"))));
  EXPECT_EQ(tail, endBytes(tail.size()));
}

// ESC, CSI (0x9B), BEL and NUL in a comment and ESC, CSI and BEL in file names reach the
// screen as code page 437 glyphs (BEL as the bell), never as bytes a terminal acts on; an
// extraction keeps every byte.
TEST(HostileInputs, ControlBytesInCommentsAndNamesAreShownAsGlyphs) {
  TempDir dir;
  const std::string first = "A\x1B[2J B\x9B";
  const std::string second = std::string("31m C\x07 D") + '\0';  // 0x00 ends a sub-block
  dir.write("PIC.GIF",
            GifBuilder().paletteHeader().image().commentBlocks({first, second}).trailer().bytes());
  DetachedRun r = runDetached({"pic", "/v"});
  EXPECT_EQ(0, r.exitCode);
  // The 0x00 is a blank cell of its own, so the row keeps it.
  EXPECT_TRUE(r.out.ends_with("reads:\n\nA\u2190[2J B\u00A231m C D \n")) << r.out;
  EXPECT_TRUE(onlyPrintableUtf8(r.out)) << r.out;
  r = runDetached({"pic", "/x"});
  EXPECT_EQ(0, r.exitCode);
  const std::string both = first + second;
  EXPECT_EQ(Bytes(both.begin(), both.end()), dir.read("X1.TXT"));

  // The same bytes in a text file embedded and viewed again, and a quoted text with CSI.
  dir.write("NOTES.TXT",
            "\x1B]0;owned\x07\x9B"
            "6n");
  r = runDetached({"pic", "notes.txt"});
  EXPECT_EQ(0, r.exitCode);
  r = runDetached({"pic", "/v"});
  EXPECT_TRUE(r.out.ends_with("reads:\n\n\u2190]0;owned\u00A26n\n")) << r.out;
  EXPECT_TRUE(onlyPrintableUtf8(r.out)) << r.out;
  r = runDetached({"pic",
                   "\"\x9B"
                   "31mred\""});
  r = runDetached({"pic", "/v"});
  EXPECT_TRUE(r.out.ends_with("reads:\n\n\u00A231mred\n")) << r.out;

  TempDir scan;
  const Bytes plain = GifBuilder().paletteHeader().image().trailer().bytes();
  scan.write("E\x1B[31mVIL.gif", plain);
  scan.write(
      "B\x07"
      "ELL\x9B.gif",
      plain);
  r = runDetached({"/a"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("\nBELL\u00A2.GIF   contains no comments.\nE\u2190[31MVIL.GIF contains no comments.\n",
            r.out);
  EXPECT_TRUE(onlyPrintableUtf8(r.out)) << r.out;
}

TEST(HostileInputs, CommentOfTenMebibytes) {
  TempDir dir;
  const Bytes gif = gifWithComment("small");
  dir.write("PIC.GIF", gif);
  std::string text(10 << 20, ' ');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = (i % 81 == 80) ? '\n' : static_cast<char>('a' + i % 26);
  dir.write("BIG.TXT", text);

  DetachedRun r = runDetached({"pic", "big.txt"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("\nEmbedding BIG.TXT in PIC.GIF ...\nCompleted.\n", r.out);
  r = runDetached({"pic"});
  EXPECT_EQ("\nPIC.GIF contains 2 comments.\n", r.out);
  r = runDetached({"pic", "/v"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_TRUE(r.out.ends_with("Completed viewing comment.\n")) << r.out;
  r = runDetached({"pic", "/x"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(Bytes(text.begin(), text.end()), dir.read("X1.TXT"));
  r = runDetached({"pic", "/rx"});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ(gif, dir.read("PIC.GIF"));
}

// 100,000 0x21 0xFE pairs inside image data, laid out so that each one's chain of
// supposed sub-blocks runs to the end of the image data and fails there: every search
// must still pass over them in one sweep (a run that took time in their square would not
// finish within the test's time-out).
TEST(HostileInputs, ManyInvalidCommentStartsInImageData) {
  TempDir dir;
  GifBuilder g;
  g.paletteHeader().raw(Bytes{0x2C, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02});
  // Sub-blocks of 33 bytes, each 21 FE 21 FE ... 21: sixteen pairs apiece.
  Bytes block{0x21};
  for (int i = 0; i < 16; ++i) block.insert(block.end(), {0x21, 0xFE});
  block.push_back(0x21);
  for (int i = 0; i < 6250; ++i) g.raw(block);
  g.raw(Bytes{0x00}).comment("hello").trailer();
  dir.write("PIC.GIF", g.bytes());

  DetachedRun r = runDetached({"pic"});
  EXPECT_EQ("\nPIC.GIF contains one comment only.\n", r.out);
  r = runDetached({"pic", "/v"});
  EXPECT_TRUE(r.out.ends_with("reads:\n\nhello\n")) << r.out;
  r = runDetached({"pic", "/x1"});
  EXPECT_EQ((Bytes{'h', 'e', 'l', 'l', 'o'}), dir.read("X1.TXT"));
  EXPECT_EQ(g.bytes(), dir.read("PIC.GIF"));
}

// The directory scan under a limit on its address space (ulimit -v) either scans every
// file or ends with run-time error 203, whatever the limit: never an abort.
TEST(HostileInputs, DirectoryScanUnderAMemoryLimitEndsWithError203OrWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer takes more address space than any limit here";
#else
  TempDir dir;
  const Bytes gif = gifWithComment("x");
  constexpr int kFiles = 3000;
  for (int k = 0; k < kFiles; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.GIF", k);
    dir.write(name, gif);
  }
  const DetachedRun free = runDetached({"/a"});
  ASSERT_EQ(0, free.exitCode) << free.out << free.err;
  for (const long mib : {5, 6, 7, 8, 10, 12, 16, 24, 32, 64}) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    // Below some limit the program cannot even be loaded; that depends on its size and
    // its libraries, not on the scan.
    if (runDetached({"--version"}, {}, 0, "C", mib << 20).exitCode != 0) continue;
    const DetachedRun r = runDetached({"/a"}, {}, 0, "C", mib << 20);
    if (r.exitCode == 203) {
      EXPECT_NE(std::string::npos, r.out.find("Runtime error 203")) << r.out << r.err;
    } else {
      ASSERT_EQ(0, r.exitCode) << r.err;
      EXPECT_EQ(free.out, r.out);
    }
    EXPECT_EQ(std::string::npos, r.err.find("terminate called")) << r.err;
  }
#endif
}

TEST(HostileInputs, ArgumentsLongerThanEveryLimit) {
  TempDir dir;
  const Bytes gif = gifWithComment("hello");
  dir.write("PIC.GIF", gif);
  const std::string a300 = repeat('a', 300);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string transcript;
  };
  std::vector<std::string> manyViews{"pic"};
  manyViews.insert(manyViews.end(), 3000, "/v");
  std::vector<std::string> manyFiles{"pic"};
  for (int i = 1; i <= 300; ++i) manyFiles.push_back("x" + std::to_string(i));
  const std::vector<Case> cases = {
      {"a GIF name of 300 characters", {a300}, kNoGif},
      {"a text file name of 300 characters, cut at 79",
       {"pic", a300 + ".txt"},
       "\nPROBLEM: File with name  " + repeat('A', 55) + "\n" + repeat('A', 24) +
           "  could not be opened.\n"},
      {"a text file name of 100,000 characters",
       {"pic", repeat('b', 100000)},
       "\nPROBLEM: File with name  " + repeat('B', 55) + "\n" + repeat('B', 24) +
           "  could not be opened.\n"},
      {"a directory of 300 characters, cut at 66",
       {"/a", a300},
       "\nPROBLEM: Directory  " + repeat('A', 60) + "\n" + repeat('A', 6) +
           "  could not be accessed.\n"},
      {"a switch of 300 characters",
       {"pic", "/" + repeat('v', 300)},
       "\nPROBLEM: Invalid switch specified.\n"},
      {"3,000 switches", manyViews, "\nPROBLEM: Only one instance of  /v[n]  may be specified.\n"},
      {"300 file names", manyFiles, "\nPROBLEM: File with name  X1  could not be opened.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DetachedRun r = runDetached(c.args);
    EXPECT_EQ(1, r.exitCode);
    EXPECT_EQ(c.transcript, r.out);
    EXPECT_EQ(gif, dir.read("PIC.GIF"));
  }

  // A quoted text of 1,000 characters is cut to 126.
  const DetachedRun r = runDetached({"pic", "\"" + repeat('q', 1000) + "\""});
  EXPECT_EQ(0, r.exitCode);
  Bytes expected(gif.begin(), gif.end() - 1);
  expected.insert(expected.end(), {0x21, 0xFE, 126});
  expected.insert(expected.end(), 126, 'q');
  expected.insert(expected.end(), {0x00, 0x3B});
  EXPECT_EQ(expected, dir.read("PIC.GIF"));

  // A name of 300 characters names the file of its first 79.
  dir.write(repeat('a', 79) + ".gif", gif);
  const DetachedRun found = runDetached({a300});
  EXPECT_EQ(0, found.exitCode);
  EXPECT_NE(std::string::npos, found.out.find("GIF contains one comment only.")) << found.out;
}

// What the program sends a terminal: valid UTF-8 whose only control bytes are its own
// (escape sequences, line ends, BEL for a bell), without a C1 control such as a raw CSI.
bool noStrayControlBytes(const std::string& output) {
  for (std::size_t i = 0; i < output.size();) {
    const auto b = static_cast<unsigned char>(output[i]);
    if (b < 0x80) {
      if (b == 0x00) return false;
      ++i;
      continue;
    }
    const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > output.size()) return false;
    std::uint32_t code = b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(output[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    if (code >= 0x80 && code <= 0x9F) return false;
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// In a real terminal: the bytes the terminal receives from a view of such a comment and
// from a scan of such names hold none of the sequences they carry.
TEST(HostileInputs, TheTerminalNeverReceivesTheBytesOfACommentOrNameRaw) {
  if (!test::kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  TempDir dir;
  const std::string title = "\x1B]0;owned\x07";
  const std::string csi =
      "\x9B"
      "2J";
  const std::string dcs = "\x1BP1$r";
  dir.write("PIC.GIF",
            GifBuilder()
                .paletteHeader()
                .image()
                .commentBlocks({"A" + title + "B" + csi, "C" + dcs + std::string(1, '\0')})
                .trailer()
                .bytes());
  test::PtySession view;
  ASSERT_TRUE(view.start({"pic", "/v"}, dir.path()));
  ASSERT_EQ(0, view.waitExit());
  EXPECT_TRUE(view.screen().contains("A\u2190]0;ownedB\u00A22JC\u2190P1$r")) << view.output();
  EXPECT_EQ(1, view.screen().bells());
  for (const std::string& raw : {title, csi, dcs})
    EXPECT_EQ(std::string::npos, view.output().find(raw));
  EXPECT_TRUE(noStrayControlBytes(view.output()));

  TempDir scan;
  const Bytes plain = GifBuilder().paletteHeader().image().trailer().bytes();
  scan.write("T\x1B]0;owned\x07.gif", plain);
  scan.write(
      "C\x9B"
      "2J.gif",
      plain);
  test::PtySession list;
  ASSERT_TRUE(list.start({"/a"}, scan.path()));
  ASSERT_EQ(0, list.waitExit());
  EXPECT_TRUE(list.screen().contains("C\u00A22J.GIF")) << list.output();
  EXPECT_TRUE(list.screen().contains("T\u2190]0;OWNED.GIF")) << list.output();
  EXPECT_EQ(std::string::npos, list.output().find("\x1B]0;"));
  EXPECT_EQ(std::string::npos, list.output().find(csi));
  EXPECT_TRUE(noStrayControlBytes(list.output()));
}

// The terminal closed while a long search runs (over a sparse file past 4 GiB, ahead of a
// removal): the program ends at once and the file is as it was.
TEST(HostileInputs, TerminalClosedInTheMiddleOfASearch) {
  if (!test::kHaveVirtualTerminal) GTEST_SKIP() << "built without libvterm";
  TempDir dir;
  const std::int64_t size = std::int64_t{1} << 32;
  const Bytes tail = GifBuilder().comment("one").comment("two").trailer().bytes();
  dir.write("HUGE.GIF", GifBuilder().paletteHeader().image().bytes());
  std::error_code ec;
  std::filesystem::resize_file(dir.file("HUGE.GIF"), static_cast<std::uintmax_t>(size), ec);
  struct stat before {};
  if (ec || stat(dir.file("HUGE.GIF").c_str(), &before) != 0 ||
      before.st_blocks * 512 > (1 << 24)) {
    GTEST_SKIP() << "the file system cannot make sparse files";
  }
  {
    std::fstream io(dir.file("HUGE.GIF"), std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(size - static_cast<std::int64_t>(tail.size()));
    io.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  }
  ASSERT_EQ(0, stat(dir.file("HUGE.GIF").c_str(), &before));

  test::PtySession pty;
  // /x1 needs the search for all comments, which reads the whole file; /rx would then cut it.
  ASSERT_TRUE(pty.start({"huge", "/x1", "/rx"}, dir.path()));
  ASSERT_TRUE(pty.waitForText("Examining specified GIF file:"));
  pty.hangUp();
  EXPECT_EQ(128 + SIGHUP, pty.waitExit(5000));
  struct stat after {};
  ASSERT_EQ(0, stat(dir.file("HUGE.GIF").c_str(), &after));
  EXPECT_EQ(before.st_size, after.st_size);
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_FALSE(dir.exists("X1#1.TXT"));
  EXPECT_FALSE(dir.exists("X1.TXT"));
}

}  // namespace
}  // namespace gifscrib
