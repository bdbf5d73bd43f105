// The built program and the GIF tools people use, each run where it is installed:
// gifsicle and exiftool read back every comment gifscrib embeds with the same bytes,
// giftext accepts the files (and refuses, as the format's grammar lets it, the two
// layouts with a stray 0x00 before the trailer), the images still decode in Pillow and
// ImageMagick; and comments that gifsicle, exiftool and Pillow write, and those of the
// real-world corpus, are counted, viewed and extracted by gifscrib as those tools see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "locate/validate.h"
#include "platform/file.h"
#include "screen/cp437.h"
#include "support/corpus.h"
#include "support/detached_run.h"
#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::commandOutput;
using test::commandStatus;
using test::DetachedRun;
using test::GifBuilder;
using test::runDetached;
using test::TempDir;
using test::toolInstalled;

const char kPython[] = "/usr/bin/python3";  // Debian's, where python3-pil installs Pillow

bool pillowInstalled() {
  return std::system((std::string(kPython) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// gifsicle --info writes a comment with C escapes: \r \n \t \a \b \v \f \\ and \ooo.
Bytes unescapeGifsicle(std::string_view text) {
  Bytes out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(static_cast<std::uint8_t>(text[i]));
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'r': out.push_back('\r'); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'a': out.push_back('\a'); break;
      case 'b': out.push_back('\b'); break;
      case 'v': out.push_back('\v'); break;
      case 'f': out.push_back('\f'); break;
      default:
        if (c >= '0' && c <= '7' && i + 2 < text.size()) {
          out.push_back(static_cast<std::uint8_t>((c - '0') * 64 + (text[i + 1] - '0') * 8 +
                                                  (text[i + 2] - '0')));
          i += 2;
        } else {
          out.push_back(static_cast<std::uint8_t>(c));
        }
    }
  }
  return out;
}

// The comments gifsicle reports, in file order: those before each image in image order,
// then those after the last image ("end comment", listed first by gifsicle).
std::vector<Bytes> gifsicleComments(const std::string& path) {
  std::vector<Bytes> images, ends;
  const std::string info = commandOutput("gifsicle --info " + quoted(path) + " 2>/dev/null");
  std::size_t at = 0;
  while (at < info.size()) {
    std::size_t end = info.find('\n', at);
    if (end == std::string::npos) end = info.size();
    const std::string_view line(info.data() + at, end - at);
    if (line.starts_with("  end comment ")) {
      ends.push_back(unescapeGifsicle(line.substr(14)));
    } else if (line.starts_with("    comment ")) {
      images.push_back(unescapeGifsicle(line.substr(12)));
    }
    at = end + 1;
  }
  images.insert(images.end(), ends.begin(), ends.end());
  return images;
}

Bytes base64Decode(std::string_view text) {
  Bytes out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      continue;  // line breaks and padding
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

Bytes xmlUnescape(std::string_view text) {
  Bytes out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(static_cast<std::uint8_t>(text[i]));
      continue;
    }
    const std::size_t semi = text.find(';', i);
    const std::string_view entity = text.substr(i + 1, semi - i - 1);
    if (entity == "amp")
      out.push_back('&');
    else if (entity == "lt")
      out.push_back('<');
    else if (entity == "gt")
      out.push_back('>');
    else if (entity == "quot")
      out.push_back('"');
    else if (entity == "apos")
      out.push_back('\'');
    else if (entity.starts_with("#x"))
      out.push_back(
          static_cast<std::uint8_t>(std::stoi(std::string(entity.substr(2)), nullptr, 16)));
    else if (entity.starts_with("#"))
      out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(entity.substr(1)))));
    i = semi;
  }
  return out;
}

// The comments exiftool reports for each file, in file order, from one run over all of
// them (its XML output keeps each comment apart and gives binary ones in base64).
std::map<std::string, std::vector<Bytes>> exiftoolComments(const std::vector<std::string>& paths) {
  std::string command = "exiftool -q -a -X -b -Comment";
  for (const std::string& p : paths) command += " " + quoted(p);
  const std::string xml = commandOutput(command + " 2>/dev/null");
  std::map<std::string, std::vector<Bytes>> result;
  for (const std::string& p : paths) result[p];
  const std::string about = "rdf:about='";
  for (std::size_t at = xml.find(about); at != std::string::npos; at = xml.find(about, at)) {
    at += about.size();
    const std::string path = xml.substr(at, xml.find('\'', at) - at);
    const std::size_t end = xml.find("</rdf:Description>", at);
    std::vector<Bytes>& comments = result[path];
    for (std::size_t tag = xml.find(":Comment", at); tag < end;
         tag = xml.find(":Comment", tag + 1)) {
      const std::size_t open = xml.rfind('<', tag);
      const std::string_view name(xml.data() + open + 1, tag - open - 1);
      const char after = xml[tag + 8];
      if (name.empty() || name.front() == '/' || name.find(' ') != std::string_view::npos ||
          (after != '>' && after != ' ')) {
        continue;  // a closing tag, or the text of an element
      }
      const std::size_t contentStart = xml.find('>', tag) + 1;
      const std::size_t contentEnd = xml.find("</", contentStart);
      const std::string_view content(xml.data() + contentStart, contentEnd - contentStart);
      const bool binary =
          xml.substr(tag, contentStart - tag).find("base64Binary") != std::string::npos;
      comments.push_back(binary ? base64Decode(content) : xmlUnescape(content));
      tag = contentEnd;
    }
  }
  return result;
}

// giftext's exit code; its error output in err.
int giftext(const std::string& path, std::string& err) {
  err = commandOutput("giftext " + quoted(path) + " 2>&1 >/dev/null");
  return commandStatus("giftext " + quoted(path) + " >/dev/null 2>&1");
}

// Files Pillow cannot open and decode, from one run over all of them.
std::string undecodableByPillow(const std::vector<std::string>& paths) {
  std::string script =
      "from PIL import Image\nimport sys\nfor p in sys.argv[1:]:\n"
      "    try:\n        Image.open(p).load()\n    except Exception as e:\n"
      "        print(p, e)\n";
  std::string command = std::string(kPython) + " -c \"" + script + "\"";
  for (const std::string& p : paths) command += " " + quoted(p);
  return commandOutput(command + " 2>&1");
}

const std::string crlf = "\r\n";

// Text of n bytes in lines of 60, ending in CR LF where there is room.
std::string textOf(std::size_t n) {
  std::string text(n, ' ');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('A' + i % 26);
  for (std::size_t i = 60; i + 2 <= n; i += 62) text.replace(i, 2, crlf);
  if (n >= 4) text.replace(n - 2, 2, crlf);
  return text;
}

struct Layout {
  int startLines = 0;
  int endLines = 0;
  bool trim = false;
};

// The comment's data as the embedding lays it out: the s line breaks, the text (0x00 as
// a space), full sub-blocks of a text file left as they are, the tail trim and the e
// line breaks on the final part only.
Bytes expectedComment(std::string text, bool fromFile, const Layout& l) {
  for (char& c : text) c = c == '\0' ? ' ' : c;
  std::string data;
  for (int i = 0; i < l.startLines; ++i) data += crlf;
  data += text;
  const std::size_t full = fromFile ? 255 * (text.size() / 255) : 0;
  std::string head = data.substr(0, full), last = data.substr(full);
  if (l.trim || l.endLines > 0) {
    while (!last.empty() && (last.back() == '\r' || last.back() == '\n' || last.back() == '\x1A'))
      last.pop_back();
  }
  for (int i = 0; i < l.endLines; ++i) last += crlf;
  return bytesOf(head + last);
}

// Whether the final sub-block is empty, which leaves 0x00 0x00 before the trailer.
bool endsInEmptySubBlock(const std::string& text, bool fromFile, const Layout& l) {
  const Bytes all = expectedComment(text, fromFile, l);
  const std::size_t full = fromFile ? 255 * (text.size() / 255) : 0;
  return all.size() == full;
}

Bytes plainGif() { return GifBuilder().paletteHeader().image().trailer().bytes(); }

TEST(Interoperability, CommentsGifscribEmbedsAreReadBackByOtherTools) {
  const bool haveGifsicle = toolInstalled("gifsicle"), haveExiftool = toolInstalled("exiftool"),
             haveGiftext = toolInstalled("giftext"), havePillow = pillowInstalled(),
             haveMagick = toolInstalled("identify");
  if (!haveGifsicle && !haveExiftool && !haveGiftext) GTEST_SKIP() << "no peer tool installed";

  struct Embedded {
    std::string path;
    std::string what;
    Bytes comment;
    bool emptyFinalSubBlock;
  };
  TempDir dir;
  std::vector<Embedded> files;
  const std::vector<std::pair<std::vector<std::string>, Layout>> switchSets = {
      {{}, {}},
      {{"/s"}, {1, 0, false}},
      {{"/e"}, {0, 1, false}},
      {{"/e-"}, {0, 0, true}},
      {{"/t-"}, {}},
      {{"/s2", "/e3"}, {2, 3, false}}};
  std::vector<std::pair<std::string, bool>> texts = {{"Hello, other GIF readers!", false}};
  for (std::size_t n : {1, 254, 255, 256, 600, 70000}) texts.emplace_back(textOf(n), true);
  texts[5].first[10] = '\0';  // the 600-byte text: stored as a space
  int number = 0;
  for (const auto& [text, fromFile] : texts) {
    for (const auto& [switches, layout] : switchSets) {
      const std::string name = "C" + std::to_string(++number);
      // /t- takes the stray 0x00 of a file that has one before its trailer.
      const bool before = !switches.empty() && switches[0] == "/t-";
      dir.write(name + ".GIF",
                before ? GifBuilder().paletteHeader().image().raw(Bytes{0x00}).trailer().bytes()
                       : plainGif());
      std::vector<std::string> args{name};
      if (fromFile) {
        dir.write(name + ".TXT", text);
        args.push_back(name + ".txt");
      } else {
        args.push_back("\"" + text + "\"");
      }
      args.insert(args.end(), switches.begin(), switches.end());
      const DetachedRun r = runDetached(args);
      ASSERT_EQ(0, r.exitCode) << r.out;
      std::string what =
          (fromFile ? std::to_string(text.size()) + "-byte text file" : "quoted text");
      for (const std::string& s : switches) what += " " + s;
      files.push_back({dir.file(name + ".GIF"), what, expectedComment(text, fromFile, layout),
                       endsInEmptySubBlock(text, fromFile, layout)});
    }
  }

  std::vector<std::string> paths;
  for (const Embedded& f : files) paths.push_back(f.path);
  const auto byExiftool =
      haveExiftool ? exiftoolComments(paths) : std::map<std::string, std::vector<Bytes>>{};
  for (const Embedded& f : files) {
    SCOPED_TRACE(f.what);
    if (haveGifsicle) {
      EXPECT_EQ(std::vector<Bytes>{f.comment}, gifsicleComments(f.path));
    }
    if (haveExiftool) {
      EXPECT_EQ(std::vector<Bytes>{f.comment}, byExiftool.at(f.path));
    }
    if (haveGiftext) {
      // An empty final sub-block is a complete comment followed by a stray 0x00, which
      // giftext, reading the format strictly, takes for an unknown record.
      std::string err;
      const int code = giftext(f.path, err);
      if (f.emptyFinalSubBlock) {
        EXPECT_NE(0, code);
        EXPECT_NE(std::string::npos, err.find("Wrong record type")) << err;
      } else {
        EXPECT_EQ(0, code) << err;
      }
    }
  }
  if (havePillow) {
    EXPECT_EQ("", undecodableByPillow(paths));
  }
  if (haveMagick) {
    std::string all;
    for (const std::string& p : paths) all += " " + quoted(p);
    EXPECT_EQ(0, commandStatus("identify" + all + " >/dev/null 2>&1"));
  }
}

// /t+ leaves 0x00 where the old trailer stood: a byte that starts no block, so giftext
// refuses the file. Decoders that stop at the image still show it.
TEST(Interoperability, GiftextRefusesTheStrayZeroOfAfterTrailerPlacement) {
  if (!toolInstalled("giftext")) GTEST_SKIP() << "giftext is not installed";
  TempDir dir;
  dir.write("PIC.GIF", plainGif());
  dir.write("NOTES.TXT", textOf(600));
  dir.write("TWO.GIF", plainGif());
  ASSERT_EQ(0, runDetached({"pic", "\"after the trailer\"", "/t+"}).exitCode);
  ASSERT_EQ(0, runDetached({"two", "notes.txt", "/t+"}).exitCode);
  for (const char* name : {"PIC.GIF", "TWO.GIF"}) {
    SCOPED_TRACE(name);
    std::string err;
    EXPECT_NE(0, giftext(dir.file(name), err));
    EXPECT_NE(std::string::npos, err.find("Wrong record type")) << err;
    if (pillowInstalled()) {
      EXPECT_EQ("", undecodableByPillow({dir.file(name)}));
    }
  }
}

// What gifscrib shows for comment n: the last line of the view.
std::string viewedText(const std::string& gif, int n) {
  const DetachedRun r = runDetached({gif, n == 0 ? "/v" : "/v" + std::to_string(n)});
  std::string text = r.out;
  if (!text.empty()) text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

std::string shownAs(const Bytes& comment) {
  std::string glyphs = cp437ToUtf8(std::string(comment.begin(), comment.end()));
  return glyphs.erase(glyphs.find_last_not_of(' ') + 1);
}

// Extracts comment n (1..9) and returns the file's bytes.
Bytes extracted(const TempDir& dir, const std::string& gif, int n, int count) {
  for (const std::string& name : dir.names()) {
    if (name.starts_with("X") && name.ends_with(".TXT")) std::filesystem::remove(dir.file(name));
  }
  const DetachedRun r = runDetached({gif, "/x" + std::to_string(n)});
  EXPECT_EQ(0, r.exitCode) << r.out;
  const std::string name = n == count ? "X1.TXT" : "X1#" + std::to_string(n) + ".TXT";
  return dir.exists(name) ? dir.read(name) : Bytes{};
}

TEST(Interoperability, CommentsOtherToolsWriteAreReadByGifscrib) {
  const bool haveGifsicle = toolInstalled("gifsicle"), haveExiftool = toolInstalled("exiftool"),
             havePillow = pillowInstalled();
  if (!haveGifsicle && !haveExiftool && !havePillow) GTEST_SKIP() << "no peer tool installed";
  TempDir dir;
  dir.write("PLAIN.GIF", plainGif());
  const std::string shortText = "Written by another tool";
  std::string longText = textOf(700);
  longText.resize(698);  // no line break at the end: the shell would drop it
  dir.write("LONG.TXT", longText);
  dir.write("SHORT.TXT", shortText);

  struct Written {
    const char* tool;
    std::string name;
    std::string text;
  };
  std::vector<Written> written;
  for (const auto& [label, file, text] :
       {std::tuple{"short", "SHORT.TXT", shortText}, std::tuple{"long", "LONG.TXT", longText}}) {
    const std::string suffix = std::string(label) == "short" ? "S" : "L";
    if (haveGifsicle) {
      ASSERT_EQ(0, commandStatus("gifsicle --comment \"$(cat " + std::string(file) +
                                 ")\" PLAIN.GIF -o GS" + suffix + ".GIF"));
      written.push_back({"gifsicle", "GS" + suffix, text});
    }
    if (haveExiftool) {
      std::filesystem::copy_file(dir.file("PLAIN.GIF"), dir.file("ET" + suffix + ".GIF"));
      ASSERT_EQ(0, commandStatus("exiftool -q -overwrite_original '-Comment<=" + std::string(file) +
                                 "' ET" + suffix + ".GIF"));
      written.push_back({"exiftool", "ET" + suffix, text});
    }
    if (havePillow) {
      ASSERT_EQ(0, commandStatus(std::string(kPython) +
                                 " -c \"from PIL import Image; Image.new('P', (2, 2)).save('PL" +
                                 suffix + ".GIF', comment=open('" + file + "', 'rb').read())\""));
      written.push_back({"Pillow", "PL" + suffix, text});
    }
  }
  for (const Written& w : written) {
    SCOPED_TRACE(std::string(w.tool) + " " + w.name);
    const Bytes text = bytesOf(w.text);
    const std::string path = dir.file(w.name + ".GIF");
    if (haveGifsicle) {
      EXPECT_EQ(std::vector<Bytes>{text}, gifsicleComments(path));
    }
    if (haveExiftool) {
      EXPECT_EQ(std::vector<Bytes>{text}, exiftoolComments({path}).at(path));
    }
    EXPECT_EQ("\n" + w.name + ".GIF contains one comment only.\n", runDetached({w.name}).out);
    EXPECT_EQ(text, extracted(dir, w.name, 1, 1));
    if (w.text == shortText) {
      EXPECT_EQ(shortText, viewedText(w.name, 0));
    }
  }
}

// The real-world files: gifscrib finds the comments gifsicle and exiftool report, in the
// same order, with the same bytes. Like them it follows the blocks, so the 0x21 0xFE pairs
// inside image data are no comments (iss634.gif holds four such pairs), and a comment
// without data sub-blocks (0x21 0xFE 0x00, written by some encoders) is not counted
// (hopper_zero_comment_subblocks.gif; the other tools show no comment either).
TEST(Interoperability, CorpusCommentsAsOtherToolsReportThem) {
  const std::string corpus = test::corpusDir();
  const bool haveGifsicle = toolInstalled("gifsicle"), haveExiftool = toolInstalled("exiftool");
  if (!haveGifsicle && !haveExiftool) GTEST_SKIP() << "neither gifsicle nor exiftool is installed";
  TempDir dir;
  std::vector<std::string> names, paths;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".gif") continue;
    const std::string name = entry.path().filename().string();
    // Copied: the program opens a GIF file for writing, and the corpus may be read-only.
    std::FILE* in = std::fopen(entry.path().c_str(), "rb");
    Bytes bytes(std::filesystem::file_size(entry.path()));
    ASSERT_EQ(bytes.size(), std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    dir.write(name, bytes);
    names.push_back(name);
    paths.push_back(dir.file(name));
  }
  ASSERT_FALSE(names.empty());
  const auto byExiftool =
      haveExiftool ? exiftoolComments(paths) : std::map<std::string, std::vector<Bytes>>{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::vector<Bytes> reported =
        haveGifsicle ? gifsicleComments(paths[i]) : byExiftool.at(paths[i]);
    if (haveGifsicle && haveExiftool) {
      EXPECT_EQ(reported, byExiftool.at(paths[i]));
    }
    const std::string stem = names[i].substr(0, names[i].size() - 4);
    std::string upper = stem;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string count = runDetached({stem}).out;
    const std::size_t n = reported.size();
    if (n == 0) {
      EXPECT_TRUE(count.ends_with("\n" + upper + ".GIF does not contain any comments.\n")) << count;
      continue;
    }
    // A long name wraps the search's header line; the sentence replaces its last row.
    const std::string sentence =
        upper + ".GIF contains " +
        (n == 1 ? std::string("one comment only.") : std::to_string(n) + " comments.");
    EXPECT_TRUE(count.ends_with("\n" + sentence + "\n")) << count;
    for (std::size_t k = 1; k <= n && k <= 9; ++k) {
      SCOPED_TRACE("comment " + std::to_string(k));
      EXPECT_EQ(reported[k - 1], extracted(dir, stem, static_cast<int>(k), static_cast<int>(n)));
      EXPECT_EQ(shownAs(reported[k - 1]), viewedText(stem, static_cast<int>(k)));
    }
  }
}

}  // namespace
}  // namespace gifscrib

namespace gifscrib {
namespace {

// One digest per frame as Pillow decodes the file, or the error it gives.
std::string pillowFrames(const std::string& path) {
  const std::string script =
      "from PIL import Image, ImageSequence\nimport hashlib, sys\ntry:\n"
      "    for f in ImageSequence.Iterator(Image.open(sys.argv[1])):\n"
      "        print(hashlib.sha1(f.convert('RGBA').tobytes()).hexdigest())\n"
      "except Exception as e:\n    print('error', e)\n";
  return commandOutput(std::string(kPython) + " -c \"" + script + "\" " + quoted(path) + " 2>&1");
}

// gifsicle's decoding: a digest of the frames it writes out again unoptimised, then the
// warnings it gives while decoding.
std::string gifsicleFrames(const std::string& path) {
  return commandOutput("gifsicle --no-comments -U <" + quoted(path) + " 2>/dev/null | sha1sum") +
         commandOutput("gifsicle --no-comments -U <" + quoted(path) + " -o /dev/null 2>&1");
}

// The 0x21 0xFE pairs whose supposed sub-blocks end as a comment's do.
int validatingPairs(const std::string& dosName, const Bytes& bytes) {
  std::optional<File> gif = File::openReadOnly(dosName);
  if (!gif) return -1;
  int n = 0;
  for (std::size_t i = 6; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0x21 && bytes[i + 1] == 0xFE &&
        validateComment(*gif, static_cast<std::int64_t>(bytes.size()),
                        static_cast<std::int64_t>(i))) {
      ++n;
    }
  }
  return n;
}

// Encoders write image data that holds 0x21 0xFE pairs by chance, some of which pass the
// validation of a comment's sub-blocks. gifscrib sees the comments gifsicle sees and no
// others; removing one changes only that comment's bytes, and every frame decodes to the
// same pixels afterwards.
TEST(Interoperability, EncoderOutputWithPairsInItsImageData) {
  if (!toolInstalled("gifsicle")) GTEST_SKIP() << "gifsicle is not installed";
  const bool havePillow = pillowInstalled();
  const std::string data = std::string(GIFSCRIB_SOURCE_DIR) + "/tests/data/encoded";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    if (entry.path().extension() == ".gif") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(5u, names.size());
  // The directory scan counts what gifsicle shows, file by file.
  {
    TempDir all;
    std::string expected = "\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string file = "F" + std::to_string(i + 1) + ".GIF";
      std::ifstream in(data + "/" + names[i], std::ios::binary);
      all.write(file,
                Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
      const std::size_t n = gifsicleComments(all.file(file)).size();
      expected +=
          file + std::string(6, ' ') + " contains" +
          (n == 1 ? std::string(" 1 comment only.")
                  : (n == 0 ? std::string(" no") : " " + std::to_string(n)) + " comments.") +
          "\n";
    }
    EXPECT_EQ(expected, runDetached({"/a"}).out);
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::ifstream in(data + "/" + name, std::ios::binary);
    const Bytes original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dir.write("PIC.GIF", original);
    const std::vector<Bytes> reported = gifsicleComments(dir.file("PIC.GIF"));
    const std::size_t n = reported.size();
    // Chosen for it: the image data holds pairs that pass the validation.
    EXPECT_LT(0, validatingPairs("PIC.GIF", original));

    const std::string count = runDetached({"pic"}).out;
    EXPECT_TRUE(count.ends_with(n == 0 ? "\nPIC.GIF does not contain any comments.\n"
                                       : "\nPIC.GIF contains " +
                                             (n == 1 ? std::string("one comment only.")
                                                     : std::to_string(n) + " comments.") +
                                             "\n"))
        << count;
    for (std::size_t k = 1; k <= n; ++k) {
      SCOPED_TRACE("comment " + std::to_string(k));
      EXPECT_EQ(reported[k - 1], extracted(dir, "pic", static_cast<int>(k), static_cast<int>(n)));
    }
    std::filesystem::remove(dir.file("X1.TXT"));
    runDetached({"pic", "/x"});
    EXPECT_EQ(n > 0, dir.exists("X1.TXT"));
    if (n > 0) {
      EXPECT_EQ(reported.back(), dir.read("X1.TXT"));
    }
    EXPECT_EQ(original, dir.read("PIC.GIF"));

    const std::string frames = havePillow ? pillowFrames(dir.file("PIC.GIF")) : "";
    const std::string decoded = gifsicleFrames(dir.file("PIC.GIF"));
    const auto samePixels = [&](const std::string& file) {
      if (havePillow) {
        EXPECT_EQ(frames, pillowFrames(dir.file(file)));
      }
      EXPECT_EQ(decoded, gifsicleFrames(dir.file(file)));
    };
    // The last comment, without a confirmation: erased, as an image follows each one.
    dir.write("RX.GIF", original);
    const DetachedRun rx = runDetached({"rx", "/rx"});
    const Bytes afterRx = dir.read("RX.GIF");
    std::vector<Bytes> expected = reported;
    if (n == 0) {
      EXPECT_TRUE(rx.out.ends_with("\nRX.GIF does not contain any comments.\n")) << rx.out;
      EXPECT_EQ(original, afterRx);
    } else {
      EXPECT_TRUE(rx.out.ends_with("\nLast comment erased (unsafe to remove by truncation).\n"))
          << rx.out;
      expected.back().assign(expected.back().size(), ' ');
    }
    EXPECT_EQ(expected, gifsicleComments(dir.file("RX.GIF")));
    ASSERT_EQ(original.size(), afterRx.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
      if (original[i] != afterRx[i]) {
        ASSERT_EQ(' ', afterRx[i]) << "at " << i;
      }
    }
    samePixels("RX.GIF");
    // The first comment by number, confirmed.
    if (n >= 2) {
      dir.write("RN.GIF", original);
      const test::ProgramRun rn =
          test::runProgram({"rn", "/r1"}, {'y'}, test::KeyTiming::atPrompts);
      EXPECT_TRUE(rn.text().ends_with("\nComment #1 erased (unsafe to remove by truncation).\n"))
          << rn.text();
      expected = reported;
      expected.front().assign(expected.front().size(), ' ');
      EXPECT_EQ(expected, gifsicleComments(dir.file("RN.GIF")));
      samePixels("RN.GIF");
    }
  }
}

}  // namespace
}  // namespace gifscrib
