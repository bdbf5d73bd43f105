/*
 * Feeds decodeKey byte strings as terminals send them and compares the key codes it returns. One
 * call decodes one key and reports how many bytes it used, so the helpers call it in a loop over
 * the remaining bytes. The InputPause argument says whether more bytes may follow: with mayFollow
 * an unfinished key gives needMore, with idle it has to be settled from what is there. The same
 * text is decoded whole and byte by byte, and both ways have to agree.
 */
#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gifscrib {
namespace {

// The span points into text and copies nothing, so text has to live as long as it is used.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Decodes every key of text, the input going idle after the last byte.
std::vector<int> codesOf(const std::string& text) {
  std::vector<int> codes;
  std::span<const std::uint8_t> rest = bytesOf(text);
  while (!rest.empty()) {
    DecodedKey key = decodeKey(rest, InputPause::mayFollow);
    // Reached when the rest is an unfinished key, such as a lone ESC: once the input is idle the
    // decoder has to decide, here for 27.
    if (key.status == DecodedKey::Status::needMore) key = decodeKey(rest, InputPause::idle);
    EXPECT_EQ(DecodedKey::Status::done, key.status);
    EXPECT_GT(key.consumed, 0u);
    codes.insert(codes.end(), key.codes, key.codes + key.codeCount);
    rest = rest.subspan(key.consumed);
  }
  return codes;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

// The code that follows 0 for a key or sequence reported without a scan code of its own.
const int X = kScanOther;

// A character gives one code; a special key gives 0 and then a scan code. Modifier 2 (shift)
// leaves Up as 0x48, while 5 (ctrl) turns Left into the other code. A byte that breaks a sequence
// is not swallowed: after the bad lead 0xC3 the bracket is decoded as a key. The cursor-position
// answer is consumed but gives no code.
const KeyCase kKeys[] = {
    {"letters and digits", "aZ9", {'a', 'Z', '9'}},
    {"enter", "\r", {13}},
    {"ctrl-j stays a line feed", "\n", {10}},
    {"tab", "\t", {9}},
    {"backspace as DEL", "\x7f", {8}},
    {"backspace as BS", "\x08", {8}},
    {"ctrl-z is a character", "\x1a", {26}},
    {"ctrl-space", std::string(1, '\0'), {0, 3}},
    {"lone escape", "\x1b", {27}},
    {"escape twice", "\x1b\x1b", {27, 27}},
    {"escape then a control byte", "\x1b\r", {27, 13}},
    {"xterm up down right left", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
    {"application cursor keys", "\x1bOA\x1bOB\x1bOC\x1bOD", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
    {"xterm home end", "\x1b[H\x1b[F", {0, 0x47, 0, 0x4F}},
    {"application home end", "\x1bOH\x1bOF", {0, 0x47, 0, 0x4F}},
    {"vt220 home ins del end pgup pgdn",
     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
     {0, 0x47, 0, 0x52, 0, 0x53, 0, 0x4F, 0, 0x49, 0, 0x51}},
    {"rxvt home end", "\x1b[7~\x1b[8~", {0, 0x47, 0, 0x4F}},
    {"shift leaves a cursor key as it is", "\x1b[1;2A\x1b[6;2~", {0, 0x48, 0, 0x51}},
    {"ctrl makes another key", "\x1b[1;5D", {0, X}},
    {"xterm function keys", "\x1bOP\x1b[15~\x1b[24~", {0, X, 0, X, 0, X}},
    {"linux console function keys", "\x1b[[A\x1b[[E", {0, X, 0, X}},
    {"modified function key", "\x1b[15;5~", {0, X}},
    {"mouse report taken whole", "\x1b[<0;12;5M", {0, X}},
    {"alt and a letter", "\x1bx", {0, X}},
    {"unknown sequence then a letter", "\x1b[99zq", {0, X, 'q'}},
    {"a late cursor-position answer is no key", "\x1b[12;40Rq", {'q'}},
    {"escape and bracket cut short", "\x1b[", {0, X}},
    {"sequence cut short", "\x1b[1;", {0, X}},
    {"sequence broken by a control byte", "\x1b[1\r", {0, X, 13}},
    {"code page 437 letter", "\xc3\xa9", {0x82}},
    {"code page 437 box corner", "\xe2\x95\x94", {0xC9}},
    {"code page 437 smiley", "\xe2\x98\xba", {0x01}},
    {"character the code page lacks", "\xe2\x82\xac", {kUnicodeKey + 0x20AC}},
    {"broken utf-8 lead", "\xc3(", {0, X, '('}},
    {"stray continuation byte", "\x80", {0, X}},
    {"utf-8 cut short", "\xe2\x95", {0, X}},
};

TEST(DecodeKey, Table) {
  for (const KeyCase& c : kKeys) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.codes, codesOf(c.bytes));
  }
}

TEST(DecodeKey, WaitsForTheRestOfAStartedKey) {
  // Each of these could still become a longer key, so none may be decided while bytes may follow;
  // even ESC alone might be the start of an arrow key.
  for (const std::string start :
       {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1bO", "\x1b[[", "\xe2\x95"}) {
    SCOPED_TRACE(start);
    EXPECT_EQ(DecodedKey::Status::needMore,
              decodeKey(bytesOf(start), InputPause::mayFollow).status);
  }
}

TEST(DecodeKey, TakesOnlyTheFirstKey) {
  const std::string bytes = "\x1b[5~abc";
  const DecodedKey key = decodeKey(bytesOf(bytes), InputPause::mayFollow);
  // ESC [ 5 ~ makes four bytes; abc is left for later calls.
  EXPECT_EQ(4u, key.consumed);
  EXPECT_EQ(2, key.codeCount);
  EXPECT_EQ(0x49, key.codes[1]);
}

// The keys of text when it arrives one byte at a time: an incomplete key waits for the
// next byte, and the input goes idle after the last one.
std::vector<int> codesByteByByte(const std::string& text) {
  std::vector<int> codes;
  std::vector<std::uint8_t> pending;
  auto drain = [&](InputPause pause) {
    while (!pending.empty()) {
      const DecodedKey key = decodeKey(pending, pause);
      // The unfinished bytes stay in pending, and the next byte is added behind them.
      if (key.status == DecodedKey::Status::needMore) return;
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(key.consumed));
      codes.insert(codes.end(), key.codes, key.codes + key.codeCount);
    }
  };
  for (char c : text) {
    pending.push_back(static_cast<std::uint8_t>(c));
    drain(InputPause::mayFollow);
  }
  // Without this last call a text ending in an unfinished key would lose it.
  drain(InputPause::idle);
  return codes;
}

TEST(DecodeKey, SplitReadsGiveTheSameKeys) {
  // Sequences with 40 filler bytes: where the decoder ends such a sequence must not depend on how
  // many of its bytes have arrived.
  const std::string overlong = "\x1b[" + std::string(40, '=') + "[";
  const std::string overlongIntermediates = "\x1b[1" + std::string(40, ' ') + "A";
  for (const std::string& text : {std::string("\x1b[A\x1b[1;2A\xe2\x95\x94q"), overlong,
                                  overlongIntermediates, "\x1bO" + std::string(40, '1') + "A"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(codesOf(text), codesByteByByte(text));
  }
}

TEST(DecodeKey, PageDownGivesZeroThenTheCodeOfQ) {
  // 0x51 is also the letter Q, so a caller has to look at the 0 before it to tell Page Down from a
  // typed Q.
  EXPECT_EQ((std::vector<int>{0, 'Q'}), codesOf("\x1b[6~"));
}

}  // namespace
}  // namespace gifscrib
