// The switch table against every list of the switches kept outside the program: the
// manual page's options, the README's table, the shell completion and the fuzz
// dictionary name exactly the switches of the table.
#include "driver/switch_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace gifscrib {
namespace {

std::string sourceFile(const std::string& path) {
  std::ifstream in(std::string(GIFSCRIB_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string lower(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// Every word the switches can be typed as, in lower case ("/e", "/e1" .. "/e9", "/a").
std::multiset<std::string> typedWords() {
  std::multiset<std::string> words;
  for (const DosSwitch& row : kDosSwitches) {
    if (row.form != SwitchForm::withDigit) {
      words.insert(lower(row.word));
      continue;
    }
    for (char digit = '1'; digit <= '9'; ++digit) words.insert(lower(row.word) + digit);
  }
  return words;
}

// The switches as the documentation names them: "/e[n]" for "/e" and "/e1" .. "/e9".
std::set<std::string> documentedForms() {
  std::set<std::string> forms;
  for (const DosSwitch& row : kDosSwitches) {
    forms.insert(lower(row.word) + (row.form == SwitchForm::withDigit ? "[n]" : ""));
  }
  for (const DosSwitch& row : kDosSwitches) {
    if (row.form == SwitchForm::withDigit) forms.erase(lower(row.word));
  }
  return forms;
}

TEST(SwitchTable, EveryWordBelongsToOneRow) {
  const std::multiset<std::string> words = typedWords();
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    EXPECT_EQ(1u, words.count(word));
  }
  for (const DosSwitch& row : kDosSwitches) {
    SCOPED_TRACE(row.word);
    if (row.form == SwitchForm::alone) {
      EXPECT_FALSE(row.sets.given());
      EXPECT_EQ(nullptr, findSwitch(row.word));
      continue;
    }
    EXPECT_TRUE(row.sets.given());
    const std::string token =
        std::string(row.word) + (row.form == SwitchForm::withDigit ? "5" : "");
    EXPECT_EQ(&row, findSwitch(token));
  }
}

// The manual page's OPTIONS section: each tag after .TP (".BI /e [n]", ".BR /87 \", \" /89")
// gives its words without the font macros, separated by ", ".
TEST(SwitchTable, TheManualPageDescribesEverySwitch) {
  std::set<std::string> named;
  bool inOptions = false;
  bool tagNext = false;
  for (std::string line : linesOf(sourceFile("doc/gifscrib.1"))) {
    if (line.starts_with(".SH")) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (line == ".TP") {
      tagNext = true;
      continue;
    }
    if (!tagNext) continue;
    tagNext = false;
    std::string tag;
    bool quoted = false;
    for (std::size_t i = line.find(' '); i != std::string::npos && i < line.size(); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else if (line.compare(i, 2, "\\-") == 0) {
        tag += '-';
        ++i;
      } else if (line[i] != ' ' || quoted) {
        tag += line[i];
      }
    }
    for (std::size_t start = 0; start <= tag.size();) {
      std::size_t end = tag.find(',', start);
      if (end == std::string::npos) end = tag.size();
      std::string word = tag.substr(start, end - start);
      word.erase(0, word.find_first_not_of(' '));
      if (word.starts_with("/")) named.insert(word);
      start = end + 1;
    }
  }
  std::set<std::string> expected = documentedForms();
  expected.insert("/?");  // the usage screen, with --help
  EXPECT_EQ(expected, named);
}

// The README's table of switches: the words in backquotes of each row's first cell.
TEST(SwitchTable, TheReadmeTableListsEverySwitch) {
  std::set<std::string> named;
  bool inTable = false;
  for (const std::string& line : linesOf(sourceFile("README.md"))) {
    if (line.starts_with("| switch |")) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (!line.starts_with("|")) break;
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
      const std::size_t close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      const std::string word = cell.substr(open + 1, close - open - 1);
      if (word.starts_with("/")) named.insert(word);
      open = cell.find('`', close + 1);
    }
  }
  EXPECT_EQ(documentedForms(), named);
}

// The completion's list _gifscrib_switches=(...), and "/?" offered after a lone "/".
TEST(SwitchTable, TheShellCompletionOffersEveryWord) {
  const std::string script = sourceFile("contrib/gifscrib.bash-completion");
  const std::size_t open = script.find("_gifscrib_switches=(");
  ASSERT_NE(std::string::npos, open);
  const std::size_t close = script.find(')', open);
  std::istringstream list(script.substr(open + 20, close - open - 20));
  std::multiset<std::string> offered;
  for (std::string word; list >> word;) offered.insert(word);
  EXPECT_EQ(typedWords(), offered);
  EXPECT_NE(std::string::npos, script.find("COMPREPLY+=(\"/?\")"));
}

// The command-line fuzzer's dictionary: each switch entry is a word of the table (or the
// usage screen's "/?"), and every row has an entry.
TEST(SwitchTable, TheFuzzDictionaryHoldsEveryRow) {
  const std::multiset<std::string> words = typedWords();
  std::set<std::string> entries;
  for (const std::string& line : linesOf(sourceFile("fuzz/dict/command_line.dict"))) {
    if (!line.starts_with("\"/") || line.size() < 3 || line.back() != '"') continue;
    const std::string word = line.substr(1, line.size() - 2);
    SCOPED_TRACE(word);
    EXPECT_TRUE(word == "/?" || words.count(word) == 1);
    entries.insert(word);
  }
  for (const DosSwitch& row : kDosSwitches) {
    SCOPED_TRACE(row.word);
    bool held = false;
    for (const std::string& word : entries) {
      const std::string start = lower(row.word);
      held = held || (row.form == SwitchForm::withDigit
                          ? word.size() == start.size() + 1 && word.starts_with(start) &&
                                word.back() >= '1' && word.back() <= '9'
                          : word == start);
    }
    EXPECT_TRUE(held);
  }
  EXPECT_EQ(1u, entries.count("/?"));
}

}  // namespace
}  // namespace gifscrib
