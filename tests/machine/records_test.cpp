// The encodings of the records: UTF-8 judged strictly, Base64, JSON escapes that a JSON
// parser reads back to the same bytes, and CSV quoting.
#include "machine/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

namespace gifscrib {
namespace {

TEST(Records, Utf8IsJudgedStrictly) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
  };
  // The refused rows lie just past the accepted ones: F4 8F BF BF is U+10FFFF, while F4 90 80 80
  // would be U+110000. C0 AF and E0 80 AF are longer spellings of "/" (2F), and ED A0 80 would be
  // the surrogate U+D800. The first row gives its length, 5, because a plain literal would end at
  // the NUL.
  const Case cases[] = {
      {"ASCII with controls and NUL", std::string("a\0\x01\x1b\x7f", 5), true},
      {"two-byte", "\xc3\xa9", true},
      {"three-byte", "\xe2\x82\xac", true},
      {"four-byte", "\xf0\x9f\x98\x80", true},
      {"highest code point", "\xf4\x8f\xbf\xbf", true},
      {"lone continuation", "\x80", false},
      {"overlong two-byte", "\xc0\xaf", false},
      {"overlong three-byte", "\xe0\x80\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"cut short", "\xe2\x82", false},
      {"bad continuation", "\xe2\x28\xa1", false},
      {"0xFF", "\xff", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.utf8, isUtf8(c.bytes));
  }
}

// Three bytes make four characters, so one byte left over ends in "==", two end in "=", and none
// needs padding. The last case has a NUL and a high byte: 00 FF splits into the values 0, 15 and
// 60, which are A, P and 8.
TEST(Records, Base64OfEveryLengthModuloThree) {
  EXPECT_EQ("", base64(""));
  EXPECT_EQ("Zg==", base64("f"));
  EXPECT_EQ("Zm8=", base64("fo"));
  EXPECT_EQ("Zm9v", base64("foo"));
  EXPECT_EQ("AP8=", base64(std::string("\x00\xff", 2)));
}

FileListing oneComment(std::string data) {
  FileListing listing;
  listing.file = "a.gif";
  listing.size = 100;
  listing.version = "89a";
  ListedComment c;
  c.offset = 13;
  // The length has to be taken before the data is moved out of the parameter two lines below.
  c.length = static_cast<std::int64_t>(data.size());
  c.where = CommentWhere::afterLastFrame;
  c.data = std::move(data);
  listing.comments.push_back(c);
  return listing;
}

// Hands the writers a comment's bytes. It dereferences the data, so it serves only listings that
// carry it, as those from oneComment do.
std::string kept(const ListedComment& c) { return *c.data; }

TEST(Records, EveryByteValueComesBackFromTextOrBase64) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    // With ASCII on both sides, no byte from 0x80 up can be part of a valid sequence, so the
    // choice between text and Base64 turns exactly at 0x80.
    const std::string data = std::string("x") + static_cast<char>(b) + "y";
    std::string line;
    appendJsonRecord(oneComment(data), true, kept, line);
    ASSERT_EQ('\n', line.back());
    // A record is one line, so a newline in the data (b = 10) must come out escaped; the only raw
    // one ends the record.
    EXPECT_EQ(std::string::npos, line.substr(0, line.size() - 1).find('\n'));
    const nlohmann::json j = nlohmann::json::parse(line);
    const nlohmann::json& c = j["comments"][0];
    if (b < 0x80) {
      EXPECT_EQ(data, c["text"].get<std::string>());
      EXPECT_TRUE(c["base64"].is_null());
    } else {
      EXPECT_TRUE(c["text"].is_null());
      EXPECT_EQ(base64(data), c["base64"].get<std::string>());
    }
  }
}

TEST(Records, EveryFieldIsNamedInTheRecord) {
  std::string line;
  appendJsonRecord(oneComment("hi"), true, kept, line);
  const nlohmann::json j = nlohmann::json::parse(line);
  // Presence is asked for, not a value: a key without a value must still be there as null, as
  // "base64" is for a text comment.
  for (const char* key : {"schema", "file", "size", "status", "error", "version", "width", "height",
                          "frames", "extensions", "warnings", "comments"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(j.contains(key));
  }
  EXPECT_EQ(1, j["schema"]);
  const nlohmann::json& c = j["comments"][0];
  for (const char* key : {"n", "offset", "length", "where", "frame", "blank", "text", "base64"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(c.contains(key));
  }
  EXPECT_EQ("after-last-frame", c["where"]);
}

TEST(Records, WithoutTextThePositionsOnly) {
  std::string line;
  // The reader throws, so the test fails if the data is read at all. The length of 2 must
  // therefore come from the listing.
  appendJsonRecord(
      oneComment("hi"), false,
      [](const ListedComment&) -> std::string { throw std::logic_error("read"); }, line);
  const nlohmann::json c = nlohmann::json::parse(line)["comments"][0];
  EXPECT_FALSE(c.contains("text"));
  EXPECT_FALSE(c.contains("base64"));
  EXPECT_EQ(2, c["length"]);
}

TEST(Records, NameThatIsNoUtf8KeepsItsBytesInBase64) {
  FileListing listing = oneComment("hi");
  listing.file = "bad\xff.gif";
  std::string line;
  // The byte FF occurs in no valid UTF-8 and the JSON parser refuses it raw, so the parse below
  // also shows that it was not copied into the record as it stands.
  appendJsonRecord(listing, true, kept, line);
  const nlohmann::json j = nlohmann::json::parse(line);
  EXPECT_EQ(base64(listing.file), j["file_base64"].get<std::string>());
}

TEST(Records, CsvQuotesWhatNeedsQuotes) {
  FileListing listing = oneComment("a,\"b\"\r\nc");
  listing.file = "my, file.gif";
  std::string rows;
  appendCsvRows(listing, true, kept, rows);
  // Quotes are doubled and the line break stays raw inside the quoted field. The length, 8, counts
  // the bytes before quoting: a, comma, quote, b, quote, CR, LF, c.
  EXPECT_EQ("\"my, file.gif\",ok,1,13,8,after-last-frame,,utf-8,\"a,\"\"b\"\"\r\nc\"\r\n", rows);
}

TEST(Records, CsvRowForAFileWithoutComments) {
  FileListing listing = errorListing("gone.gif", -1, "No such file or directory");
  std::string rows;
  appendCsvRows(listing, true, kept, rows);
  // The row has the same nine columns as a comment's row, with the message in the last one. The
  // size of -1 does not appear.
  EXPECT_EQ("gone.gif,error,,,,,,,No such file or directory\r\n", rows);
}

}  // namespace
}  // namespace gifscrib

namespace gifscrib {
namespace {

// A long comment is written in pieces (its characters never cut, Base64 in whole groups)
// and drained as it goes: the record read back holds exactly its bytes.
TEST(Records, LongCommentsWrittenInPiecesComeBackWhole) {
  // Each round adds ten bytes: characters of one, two and three bytes, and a quote, a backslash, a
  // newline and a control byte that grow when escaped.
  std::string utf8;
  while (utf8.size() < 300000) utf8 += "\xc3\xa9\"\\\n\x01\xe2\x82\xac ";
  // 200001 is 3 x 66667, so the right Base64 has no padding. Stepping by 7 runs through every byte
  // value, and the first high byte, 0x85 at index 19, follows 0x7E, so the data is not UTF-8.
  std::string binary(200001, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  for (const std::string& data : {utf8, binary}) {
    SCOPED_TRACE(data.size());
    const FileListing listing = oneComment(data);
    std::string whole;
    std::string drained;
    // The callback takes what has been written so far and empties the buffer. What remains in it
    // after the call is the end of the record, hence the joining order below.
    appendJsonRecord(listing, true, kept, whole, {}, [&drained](std::string& out) {
      drained += out;
      out.clear();
    });
    whole = drained + whole;
    EXPECT_EQ(1, std::count(whole.begin(), whole.end(), '\n'));
    const nlohmann::json c = nlohmann::json::parse(whole)["comments"][0];
    if (isUtf8(data)) {
      EXPECT_EQ(data, c["text"].get<std::string>());
    } else {
      EXPECT_EQ(base64(data), c["base64"].get<std::string>());
    }
    std::string rows;
    appendCsvRows(listing, true, kept, rows);
    const std::string text = isUtf8(data) ? data : base64(data);
    std::string quoted = "\"";
    for (const char ch : text) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    // Only the last field is compared. The 3 stands for the closing quote, CR and LF, which are
    // not yet in the quoted string. The Base64 text is expected in quotes too, though none of its
    // characters needs them.
    EXPECT_EQ(quoted + "\"\r\n", rows.substr(rows.size() - quoted.size() - 3));
  }
}

}  // namespace
}  // namespace gifscrib
