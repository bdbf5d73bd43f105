// Whole runs with names as a Linux user has them: long ones that take more than a row.
#include <gtest/gtest.h>

#include "support/gif_builder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace gifscrib {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::runProgram;
using test::TempDir;

Bytes twoComments() {
  return GifBuilder().header().comment("first").image().comment("second").trailer().bytes();
}

// A line as rows of an 80-column screen, trailing blanks dropped.
std::vector<std::string> rows(const std::string& line) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at == 0 || at < line.size(); at += 80) {
    std::string row = line.substr(at, 80);
    row.erase(row.find_last_not_of(' ') + 1);
    out.push_back(row);
  }
  return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LongNames, WhatReplacesTheHeaderAndTheProgressLineLeavesNothingOfThem) {
  const std::string name(70, 'p');
  const std::string shown = std::string(70, 'P') + ".GIF";
  struct Case {
    const char* name;
    Bytes gif;
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"count", twoComments(), {name}, rows("") + rows(shown + " contains 2 comments.")},
      {"no comments",
       GifBuilder().header().image().trailer().bytes(),
       {name},
       rows("") + rows(shown + " does not contain any comments.")},
      {"no last comment to extract",
       GifBuilder().header().image().trailer().bytes(),
       {name, "/x"},
       rows("") + rows(shown + " does not contain any comments.")},
      {"extraction",
       twoComments(),
       {name, "/x"},
       rows("") + rows("Searching for last comment in " + shown + " (Spacebar aborts) ... ") +
           rows("Extracting Last Comment to X1.TXT ...") + rows("Completed.")},
      {"scan", twoComments(), {"/a"}, rows("") + rows(shown + " contains 2 comments.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(name + ".gif", c.gif);
    const auto run = runProgram(c.args);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(c.lines, run.lines());
  }
}

}  // namespace
}  // namespace gifscrib
