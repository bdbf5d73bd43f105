#include "locate/pair_scan.h"

#include <cstring>

namespace gifscrib {
namespace {

// Sixteen bytes at a time through the compiler's portable vector types; on x86-64 this
// is plain SSE2. A window of 64 positions is tested for any pair with one branch, and
// only a window that holds one is looked at byte by byte.
using Vec = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 16;
constexpr std::size_t kWindow = 4 * kLanes;

inline Vec load(const std::uint8_t* p) {
  Vec v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline Vec pairMask(const std::uint8_t* p) {
  const Vec introducer = load(p) == 0x21;
  const Vec label = load(p + 1) == 0xFE;
  return introducer & label;
}

// Whether any of the positions p .. p + 63 starts a pair; reads p .. p + 64.
inline bool windowHasPair(const std::uint8_t* p) {
  const Vec any = pairMask(p) | pairMask(p + kLanes) | pairMask(p + 2 * kLanes) |
                  pairMask(p + 3 * kLanes);
  std::uint64_t halves[2];
  std::memcpy(halves, &any, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

inline bool pairAt(const std::uint8_t* p) { return p[0] == 0x21 && p[1] == 0xFE; }

}  // namespace

std::size_t nextPair(std::span<const std::uint8_t> bytes, std::size_t from) {
  const std::size_t n = bytes.size();
  const std::uint8_t* p = bytes.data();
  std::size_t i = from;
  while (i + kWindow + 1 <= n) {
    if (windowHasPair(p + i)) {
      for (std::size_t k = i; k < i + kWindow; ++k) {
        if (pairAt(p + k)) return k;
      }
    }
    i += kWindow;
  }
  for (; i + 1 < n; ++i) {
    if (pairAt(p + i)) return i;
  }
  return kNoPair;
}

std::size_t previousPair(std::span<const std::uint8_t> bytes, std::size_t before) {
  const std::size_t n = bytes.size();
  if (n < 2) return kNoPair;
  const std::uint8_t* p = bytes.data();
  // Highest position that can start a pair, plus one.
  std::size_t end = before < n - 1 ? before : n - 1;
  while (end >= kWindow) {
    const std::size_t start = end - kWindow;
    if (windowHasPair(p + start)) {
      for (std::size_t k = end; k-- > start;) {
        if (pairAt(p + k)) return k;
      }
    }
    end = start;
  }
  for (std::size_t k = end; k-- > 0;) {
    if (pairAt(p + k)) return k;
  }
  return kNoPair;
}

}  // namespace gifscrib
