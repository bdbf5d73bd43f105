// The terminal key decoder over arbitrary input bytes. Checked: every key takes at least
// one byte and only bytes that are there, gives a character code (1-255, or kUnicodeKey
// plus the code point of a UTF-8 character the code page lacks, never one it has) or 0
// and a scan code, a key left waiting for more bytes is short, idle input always resolves, and the
// keys do not depend on how the terminal's reads split the bytes.
//
// Input: byte0 seeds the sizes of the reads; the rest is what the terminal sends.
#include <algorithm>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/key_decoder.h"
#include "screen/unicode_text.h"
#include "support/fuzz_support.h"

using namespace gifscrib;
using namespace gifscrib::fuzz;

namespace {

// Longest start of a key that may be left waiting for more bytes.
constexpr std::size_t kLongestWait = 64;

DecodedKey checkedDecode(std::span<const std::uint8_t> bytes, InputPause pause) {
  const DecodedKey key = decodeKey(bytes, pause);
  if (key.status == DecodedKey::Status::needMore) {
    FUZZ_CHECK(pause == InputPause::mayFollow || bytes.empty());
    FUZZ_CHECK(bytes.size() < kLongestWait);
    return key;
  }
  FUZZ_CHECK(!bytes.empty());
  FUZZ_CHECK(key.consumed >= 1 && key.consumed <= bytes.size());
  FUZZ_CHECK(key.codeCount >= 0 && key.codeCount <= 2);
  if (key.codeCount == 1 && key.codes[0] >= kUnicodeKey) {
    const char32_t code = static_cast<char32_t>(key.codes[0] - kUnicodeKey);
    FUZZ_CHECK(code >= 0x80 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF));
    std::string utf8;
    appendUtf8(utf8, code);
    FUZZ_CHECK(key.consumed == utf8.size());
    FUZZ_CHECK(std::equal(utf8.begin(), utf8.end(), bytes.begin(), [](char a, std::uint8_t b) {
      return static_cast<std::uint8_t>(a) == b;
    }));
    for (int c = 1; c < 256; ++c) FUZZ_CHECK(cp437Glyph(static_cast<std::uint8_t>(c)) != utf8);
  } else if (key.codeCount == 1) {
    FUZZ_CHECK(key.codes[0] >= 1 && key.codes[0] <= 255);
  }
  if (key.codeCount == 2) FUZZ_CHECK(key.codes[0] == 0 && key.codes[1] >= 1 && key.codes[1] <= 255);
  if (pause == InputPause::mayFollow) {
    // What is complete already is decoded the same once the input is idle.
    const DecodedKey idle = decodeKey(bytes, InputPause::idle);
    FUZZ_CHECK(idle.status == DecodedKey::Status::done && idle.consumed == key.consumed);
    FUZZ_CHECK(idle.codeCount == key.codeCount);
    for (int i = 0; i < key.codeCount; ++i) FUZZ_CHECK(idle.codes[i] == key.codes[i]);
  }
  return key;
}

// Decodes bytes as they arrive in reads of the given sizes, the way the terminal console
// does: while more may follow an incomplete key waits; after the last read the input is
// idle. Returns the key codes in order.
FUZZ_CHECKER std::vector<int> decodeStream(std::span<const std::uint8_t> bytes,
                                           const std::vector<std::size_t>& reads) {
  std::vector<int> codes;
  std::vector<std::uint8_t> pending;
  std::size_t at = 0;
  auto drain = [&](InputPause pause) {
    while (!pending.empty()) {
      const DecodedKey key = checkedDecode(pending, pause);
      if (key.status == DecodedKey::Status::needMore) return;
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(key.consumed));
      codes.insert(codes.end(), key.codes, key.codes + key.codeCount);
    }
  };
  for (std::size_t n : reads) {
    const std::size_t take = std::min(n, bytes.size() - at);
    pending.insert(pending.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + take));
    at += take;
    drain(InputPause::mayFollow);
  }
  drain(InputPause::idle);
  FUZZ_CHECK(pending.empty());
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  std::uint32_t seed = data[0] * 2654435761u + 1;
  std::vector<std::size_t> reads;
  for (std::size_t total = 0; total < bytes.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t n = 1 + (seed >> 16) % 7;
    reads.push_back(n);
    total += n;
  }
  const std::vector<int> whole = decodeStream(bytes, {bytes.size()});
  FUZZ_CHECK(decodeStream(bytes, reads) == whole);
  return 0;
}
