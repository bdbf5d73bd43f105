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

const PairVectors kKinds[] = {PairVectors::plain, PairVectors::sse2, PairVectors::avx2};

// Buffers of every length up to a few windows, drawn from few byte values so that pairs,
// runs of 0x21 and pairs at the very ends are common; with each kind of vectors.
TEST(PairScan, AgreesWithAPlainLoopAtEveryPosition) {
  for (const PairVectors kind : kKinds) {
    std::mt19937 random(4);
    const std::uint8_t alphabet[] = {0x21, 0xFE, 0x00, 'a'};
    for (std::size_t length = 0; length <= 300; ++length) {
      for (int round = 0; round < 4; ++round) {
        std::vector<std::uint8_t> b(length);
        for (auto& byte : b) byte = alphabet[random() % (round == 0 ? 4 : 2 + round % 2)];
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " length " << length
                                        << " round " << round);
        for (std::size_t at = 0; at <= length; ++at) {
          ASSERT_EQ(naiveNext(b, at), nextPair(b, at, kind)) << "from " << at;
        }
      }
    }
  }
}

// One pair at each position of buffers a few windows long, among near misses (0x21
// before other bytes, 0xFE after them): the pair is found from below and at its place,
// and the positions past it hold none.
TEST(PairScan, FindsALonePairAtEveryPositionOfLongerBuffers) {
  const std::uint8_t nearMisses[] = {0xFE, 0x21, 0x00};
  for (const PairVectors kind : kKinds) {
    for (const std::size_t length : {64u, 65u, 129u, 256u, 257u, 258u, 511u, 512u, 513u, 1030u}) {
      std::vector<std::uint8_t> base(length);
      for (std::size_t i = 0; i < length; ++i) base[i] = nearMisses[i % 3];
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " length " << length);
      ASSERT_EQ(kNoPair, nextPair(base, 0, kind));
      for (std::size_t k = 0; k + 1 < length; ++k) {
        std::vector<std::uint8_t> b = base;
        b[k] = 0x21;
        b[k + 1] = 0xFE;
        ASSERT_EQ(k, nextPair(b, 0, kind)) << "pair at " << k;
        ASSERT_EQ(k, nextPair(b, k, kind)) << "pair at " << k;
        ASSERT_EQ(kNoPair, nextPair(b, k + 1, kind)) << "pair at " << k;
      }
    }
  }
}

TEST(PairScan, FindsTheLastOfARunAndPairsAtTheEdges) {
  const std::vector<std::uint8_t> run = {0x21, 0x21, 0x21, 0xFE};
  EXPECT_EQ(2u, nextPair(run, 0));
  std::vector<std::uint8_t> big(100000, 0x21);
  EXPECT_EQ(kNoPair, nextPair(big, 0));
  big.back() = 0xFE;
  EXPECT_EQ(big.size() - 2, nextPair(big, 0));
  big[1] = 0xFE;
  EXPECT_EQ(0u, nextPair(big, 0));
}

}  // namespace
}  // namespace gifscrib
