// The machine listing of arbitrary file contents: the file's record is always one line of
// valid JSON (and its CSV rows well-formed), its comments are exactly those the comment
// search finds, in its order, each with its offset, length, blank flag and the bytes its
// sub-blocks hold (given back by text or base64), and listing only reads the file.
//
// Input: the file itself.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "locate/chunk_reader.h"
#include "locate/comment_finder.h"
#include "machine/file_listing.h"
#include "machine/records.h"
#include "platform/file.h"
#include "support/fuzz_support.h"

using namespace gifscrib;
using namespace gifscrib::fuzz;

namespace {

struct Searched {
  std::int64_t start;
  std::int64_t end;
  bool blank;
};

// The comments the search finds, in its order.
std::vector<Searched> searched(File& gif) {
  ChunkReader reader(gif, gif.sizeAtOpen());
  struct NoSteps final : ChunkSteps {
    void begin(std::int64_t, std::int64_t, std::int64_t) override {}
    bool goOn() override { return true; }
  } steps;
  std::vector<Searched> list;
  searchComments(
      reader, SIZE_MAX,
      [&](const CommentSpot& s) {
        list.push_back({s.startOffset, s.endOffset, s.blank != 0});
      },
      steps);
  return list;
}

FUZZ_CHECKER std::string fromBase64(const std::string& text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (const char ch : text) {
    int digit;
    if (ch >= 'A' && ch <= 'Z') {
      digit = ch - 'A';
    } else if (ch >= 'a' && ch <= 'z') {
      digit = ch - 'a' + 26;
    } else if (ch >= '0' && ch <= '9') {
      digit = ch - '0' + 52;
    } else if (ch == '+') {
      digit = 62;
    } else if (ch == '/') {
      digit = 63;
    } else {
      FUZZ_CHECK(ch == '=');
      break;
    }
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  return out;
}

FUZZ_CHECKER void checkRecord(const std::string& line, const Bytes& file,
                              const std::vector<Searched>& list, const FileListing& listing) {
  FUZZ_CHECK(!line.empty() && line.back() == '\n');
  FUZZ_CHECK(line.find('\n') == line.size() - 1);
  const nlohmann::json j = nlohmann::json::parse(line);  // throws (and so aborts) if invalid
  FUZZ_CHECK(j.at("schema") == 1);
  FUZZ_CHECK(j.at("size") == file.size());
  const nlohmann::json& comments = j.at("comments");
  const bool gif = listing.status == ListingStatus::ok || listing.status == ListingStatus::damaged;
  FUZZ_CHECK(comments.size() == (gif ? list.size() : 0));
  for (std::size_t i = 0; i < comments.size(); ++i) {
    const nlohmann::json& c = comments[i];
    const Searched& s = list[i];
    FUZZ_CHECK(c.at("n") == i + 1);
    FUZZ_CHECK(c.at("offset") == s.start);
    FUZZ_CHECK(c.at("blank") == s.blank);
    const ReferenceComment ref = blockComment(file, static_cast<std::size_t>(s.start));
    FUZZ_CHECK(ref.ok && ref.endOffset == s.end);
    const std::string data(ref.data.begin(), ref.data.end());
    FUZZ_CHECK(c.at("length") == data.size());
    if (c.at("text").is_null()) {
      FUZZ_CHECK(!isUtf8(data));
      FUZZ_CHECK(fromBase64(c.at("base64").get<std::string>()) == data);
    } else {
      FUZZ_CHECK(c.at("text").get<std::string>() == data);
    }
    const std::string where = c.at("where").get<std::string>();
    FUZZ_CHECK(where == "before-frame" || where == "after-last-frame" || where == "after-trailer" ||
               where == "unstructured");
    FUZZ_CHECK(c.at("frame").is_null() == (where != "before-frame"));
  }
}

// Every row ends in CR LF outside quotes, and quotes pair up.
FUZZ_CHECKER void checkCsv(const std::string& rows, std::size_t commentCount) {
  std::size_t count = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == '"') quoted = !quoted;
    if (!quoted && rows[i] == '\n') {
      FUZZ_CHECK(i > 0 && rows[i - 1] == '\r');
      ++count;
    }
  }
  FUZZ_CHECK(!quoted);
  FUZZ_CHECK(count == std::max<std::size_t>(commentCount, 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InFuzzDirectory inDirectory;
  const Bytes file(data, data + size);
  writeFile("PIC.GIF", file);
  std::optional<File> gif = File::openReadOnly("PIC.GIF", NameForm::host);
  FUZZ_CHECK(gif.has_value());
  const std::vector<Searched> list = searched(*gif);
  const FileListing listing = readListing(*gif, gif->sizeAtOpen(), "PIC.GIF", true);
  FUZZ_CHECK(listing.status != ListingStatus::error);
  const CommentData dataOf = [&](const ListedComment& c) {
    return c.data ? *c.data : readCommentData(*gif, c);
  };
  std::string line;
  appendJsonRecord(listing, true, dataOf, line);
  checkRecord(line, file, list, listing);
  std::string rows;
  appendCsvRows(listing, true, dataOf, rows);
  checkCsv(rows, listing.comments.size());
  FUZZ_CHECK(readFile("PIC.GIF") == file);  // listing only reads
  return 0;
}
