/*
 * Checks how splitCommandTail cuts a command tail into words, where a quoted name that holds a
 * blank is one word only if a predicate passed by the caller says it exists. The first test runs a
 * table of tails against a fixed set of names, so it touches no disk. The second passes
 * namesHostEntry and works on real entries in a temporary directory.
 */
#include "platform/command_tail.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/file_names.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

struct TailCase {
  const char* name;
  const char* tail;
  std::vector<std::string> words;
};

TEST(CommandTail, QuotedNamesWithBlanksThatExistAreOneWord) {
  // "note" is in the set so that its case can only stay quoted for want of a blank, not for want
  // of an entry. The transparent std::less<> lets contains take a string_view directly.
  const std::set<std::string, std::less<>> entries = {"C:\\My Pictures\\cat one.gif", "my pics",
                                                      "note", "a \"b\" c"};
  const auto exists = [&entries](std::string_view name) { return entries.contains(name); };
  const TailCase cases[] = {
      {"plain words", "  pic  /x\t/b ", {"pic", "/x", "/b"}},
      {"a quoted existing name",
       " \"C:\\My Pictures\\cat one.gif\" /x",
       {"C:\\My Pictures\\cat one.gif", "/x"}},
      {"a quoted directory last", "/a \"my pics\"", {"/a", "my pics"}},
      {"a quoted name that is not there stays a text",
       "pic \"my cats\" /e",
       {"pic", "\"my", "cats\"", "/e"}},
      {"a quoted word without a blank is a text though it exists",
       "pic \"note\"",
       {"pic", "\"note\""}},
      {"the closing quote must end a word", "\"my pics\"x", {"\"my", "pics\"x"}},
      {"a later quote can close the name", "\"a \"b\" c\" /v", {"a \"b\" c", "/v"}},
      {"a quote left open", "pic \"my pics", {"pic", "\"my", "pics"}},
      {"nothing", "   ", {}},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.words, splitCommandTail(c.tail, exists));
  }
}

TEST(CommandTail, ANameOnTheHostIsAskedForAsWritten) {
  test::TempDir dir;
  dir.makeDir("My Pictures");
  dir.write("My Pictures/cat one.gif", "GIF89a");
  const std::string name = "My Pictures" + std::string(1, hostSeparators().front()) + "cat one.gif";
  EXPECT_EQ((std::vector<std::string>{name, "/x"}),
            splitCommandTail("\"" + name + "\" /x", namesHostEntry));
  EXPECT_EQ((std::vector<std::string>{"My Pictures", "/a"}),
            splitCommandTail("\"My Pictures\" /a", namesHostEntry));
  // No none.gif was made, so the text splits at its blank and both quote marks stay in the words.
  EXPECT_EQ((std::vector<std::string>{"\"My", "Pictures\\none.gif\""}),
            splitCommandTail("\"My Pictures\\none.gif\"", namesHostEntry));
}

}  // namespace
}  // namespace gifscrib
