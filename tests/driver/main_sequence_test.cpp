#include "driver/main_sequence.h"

#include <gtest/gtest.h>

namespace gifscrib {
namespace {

TEST(DosArguments, SplitsTheRejoinedTailAtBlanksAndControlBytes) {
  EXPECT_EQ((std::vector<std::string>{"pic", "\"a", "b\""}), dosArguments({"pic", "\"a   b\""}));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), dosArguments({"a\tb", "", " c "}));
  EXPECT_TRUE(dosArguments({}).empty());
}

}  // namespace
}  // namespace gifscrib
