#include "locate/pair_scan.h"

#include <cstring>

namespace gifscrib {
namespace {

// The scan tests a window of four vectors for any pair with one branch, and looks only
// at a window that holds one byte by byte. Vectors are the compiler's portable vector
// types: 16 bytes (SSE2 on any x86-64) by default, 32 bytes where the processor has
// AVX2, chosen once at run time.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Bytes32 = std::uint8_t __attribute__((vector_size(32)));

template <typename Vec>
struct Scanner {
  static constexpr std::size_t kLanes = sizeof(Vec);
  static constexpr std::size_t kWindow = 4 * kLanes;

  // Vectors are passed by reference: returning one would depend on the calling
  // convention of the target.
  [[gnu::always_inline]] static void pairMask(Vec& mask, const std::uint8_t* p) {
    Vec here;
    Vec next;
    std::memcpy(&here, p, sizeof here);
    std::memcpy(&next, p + 1, sizeof next);
    mask = (here == 0x21) & (next == 0xFE);
  }

  // Whether any of the positions p .. p + kWindow - 1 starts a pair; reads one byte
  // beyond them.
  [[gnu::always_inline]] static bool windowHasPair(const std::uint8_t* p) {
    Vec m0, m1, m2, m3;
    pairMask(m0, p);
    pairMask(m1, p + kLanes);
    pairMask(m2, p + 2 * kLanes);
    pairMask(m3, p + 3 * kLanes);
    const Vec any = (m0 | m1) | (m2 | m3);
    std::uint64_t words[kLanes / 8];
    std::memcpy(words, &any, sizeof words);
    std::uint64_t bits = 0;
    for (std::uint64_t w : words) bits |= w;
    return bits != 0;
  }

  [[gnu::always_inline]] static bool pairAt(const std::uint8_t* p) {
    return p[0] == 0x21 && p[1] == 0xFE;
  }

  [[gnu::always_inline]] static std::size_t next(const std::uint8_t* p, std::size_t n,
                                                 std::size_t from) {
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

  // end: one past the highest position that may start a pair.
  [[gnu::always_inline]] static std::size_t previous(const std::uint8_t* p, std::size_t end) {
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
};

std::size_t nextBasic(const std::uint8_t* p, std::size_t n, std::size_t from) {
  return Scanner<Bytes16>::next(p, n, from);
}
std::size_t previousBasic(const std::uint8_t* p, std::size_t end) {
  return Scanner<Bytes16>::previous(p, end);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
[[gnu::target("avx2")]] std::size_t nextWide(const std::uint8_t* p, std::size_t n,
                                             std::size_t from) {
  return Scanner<Bytes32>::next(p, n, from);
}
[[gnu::target("avx2")]] std::size_t previousWide(const std::uint8_t* p, std::size_t end) {
  return Scanner<Bytes32>::previous(p, end);
}
const bool kWide = __builtin_cpu_supports("avx2");
#else
std::size_t nextWide(const std::uint8_t* p, std::size_t n, std::size_t from) {
  return nextBasic(p, n, from);
}
std::size_t previousWide(const std::uint8_t* p, std::size_t end) { return previousBasic(p, end); }
const bool kWide = false;
#endif

}  // namespace

std::size_t nextPair(std::span<const std::uint8_t> bytes, std::size_t from) {
  return kWide ? nextWide(bytes.data(), bytes.size(), from)
               : nextBasic(bytes.data(), bytes.size(), from);
}

std::size_t previousPair(std::span<const std::uint8_t> bytes, std::size_t before) {
  if (bytes.size() < 2) return kNoPair;
  const std::size_t end = before < bytes.size() - 1 ? before : bytes.size() - 1;
  return kWide ? previousWide(bytes.data(), end) : previousBasic(bytes.data(), end);
}

}  // namespace gifscrib
