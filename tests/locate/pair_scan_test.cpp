#include "locate/pair_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace gifscrib {
namespace {

std::size_t naiveNext(const std::vector<std::uint8_t>& b, std::size_t from) {
  for (std::size_t i = from; i + 1 < b.size(); ++i) {
    if (b[i] == 0x21 && b[i + 1] == 0xFE) return i;
  }
  return kNoPair;
}

std::size_t naivePrevious(const std::vector<std::uint8_t>& b, std::size_t before) {
  for (std::size_t i = std::min(before, b.size()); i-- > 0;) {
    if (i + 1 < b.size() && b[i] == 0x21 && b[i + 1] == 0xFE) return i;
  }
  return kNoPair;
}

// Buffers of every length up to a few windows, drawn from few byte values so that pairs,
// runs of 0x21 and pairs at the very ends are common.
TEST(PairScan, AgreesWithAPlainLoopAtEveryPosition) {
  std::mt19937 random(4);
  const std::uint8_t alphabet[] = {0x21, 0xFE, 0x00, 'a'};
  for (std::size_t length = 0; length <= 300; ++length) {
    for (int round = 0; round < 4; ++round) {
      std::vector<std::uint8_t> b(length);
      for (auto& byte : b) byte = alphabet[random() % (round == 0 ? 4 : 2 + round % 2)];
      SCOPED_TRACE(testing::Message() << "length " << length << " round " << round);
      for (std::size_t at = 0; at <= length; ++at) {
        ASSERT_EQ(naiveNext(b, at), nextPair(b, at)) << "from " << at;
        ASSERT_EQ(naivePrevious(b, at), previousPair(b, at)) << "before " << at;
      }
    }
  }
}

TEST(PairScan, FindsTheLastOfARunAndPairsAtTheEdges) {
  const std::vector<std::uint8_t> run = {0x21, 0x21, 0x21, 0xFE};
  EXPECT_EQ(2u, nextPair(run, 0));
  EXPECT_EQ(2u, previousPair(run, run.size()));
  std::vector<std::uint8_t> big(100000, 0x21);
  EXPECT_EQ(kNoPair, nextPair(big, 0));
  big.back() = 0xFE;
  EXPECT_EQ(big.size() - 2, nextPair(big, 0));
  EXPECT_EQ(big.size() - 2, previousPair(big, big.size()));
  big[1] = 0xFE;
  EXPECT_EQ(0u, nextPair(big, 0));
  EXPECT_EQ(0u, previousPair(big, big.size() - 2));
}

}  // namespace
}  // namespace gifscrib
