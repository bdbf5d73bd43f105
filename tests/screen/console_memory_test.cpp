#include "screen/console_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "screen/keys.h"

namespace gifscrib {
namespace {

// Keys read from a descriptor: under a UTF-8 locale its characters are keys as a UTF-8
// terminal gives them; otherwise every byte is a key, as before.
TEST(MemoryConsoleKeys, Utf8InputUnderAUtf8Locale) {
  const std::string input = "K\xc3\x96\xe2\x82\xac\xc3(\n";
  for (const bool unicode : {true, false}) {
    SCOPED_TRACE(unicode ? "UTF-8 locale" : "C locale");
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ(static_cast<ssize_t>(input.size()), ::write(fds[1], input.data(), input.size()));
    ::close(fds[1]);
    MemoryConsole con;
    con.setShowsUnicode(unicode);
    con.readKeysFrom(fds[0]);
    std::vector<int> codes;
    for (int i = 0; i < 7; ++i) codes.push_back(con.readKey());
    ::close(fds[0]);
    if (unicode) {
      // Ö has a code page 437 code (0x99), the euro sign has none; a broken lead stays a byte.
      EXPECT_EQ((std::vector<int>{'K', 0x99, kUnicodeKey + 0x20AC, 0xC3, '(', 13, kKeyEscape}),
                codes);
    } else {
      EXPECT_EQ((std::vector<int>{'K', 0xC3, 0x96, 0xE2, 0x82, 0xAC, 0xC3}), codes);
    }
  }
}

}  // namespace
}  // namespace gifscrib
