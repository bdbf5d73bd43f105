#include "locate/pair_scan.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define GIFSCRIB_X86_VECTORS 1
#endif

#include "gif/format.h"

namespace gifscrib {
namespace {

bool pairAt(const std::uint8_t* p) { return p[0] == kExtensionIntroducer && p[1] == kCommentLabel; }

// The scan tests a window of several vectors for any pair with one branch, comparing
// each vector and the vector one byte further on, and only looks at a window that holds
// a pair byte by byte. Pairs are rare in image data, so nearly all the time goes into
// the skipping loop below, which each kind of vector supplies: skipForward returns the
// first window start i, from + k * kWindow, whose window holds a pair, or the first one
// that does not fit (i + kWindow + 1 > n). A window reads the byte after its last
// position, so it fits when that byte is in the buffer.
#if GIFSCRIB_X86_VECTORS
struct Sse2 {
  static constexpr std::size_t kWindow = 64;

  static bool windowHasPair(const std::uint8_t* p) {
    const __m128i introducer = _mm_set1_epi8(kExtensionIntroducer);
    const __m128i label = _mm_set1_epi8(static_cast<char>(kCommentLabel));
    __m128i m[4];
    for (int j = 0; j < 4; ++j) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j + 1));
      m[j] = _mm_and_si128(_mm_cmpeq_epi8(here, introducer), _mm_cmpeq_epi8(next, label));
    }
    const __m128i any = _mm_or_si128(_mm_or_si128(m[0], m[1]), _mm_or_si128(m[2], m[3]));
    return _mm_movemask_epi8(any) != 0;
  }

  static std::size_t skipForward(const std::uint8_t* p, std::size_t from, std::size_t n) {
    while (from + kWindow + 1 <= n && !windowHasPair(p + from)) from += kWindow;
    return from;
  }
};

struct Avx2 {
  static constexpr std::size_t kWindow = 256;

  [[gnu::target("avx2"), gnu::always_inline]] static inline bool windowHasPair(
      const std::uint8_t* p) {
    const __m256i introducer = _mm256_set1_epi8(kExtensionIntroducer);
    const __m256i label = _mm256_set1_epi8(static_cast<char>(kCommentLabel));
    __m256i m[8];
    for (int j = 0; j < 8; ++j) {
      const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j + 1));
      m[j] = _mm256_and_si256(_mm256_cmpeq_epi8(here, introducer), _mm256_cmpeq_epi8(next, label));
    }
    // A tree of ORs, so that the eight vectors are compared independently.
    const __m256i low = _mm256_or_si256(_mm256_or_si256(m[0], m[1]), _mm256_or_si256(m[2], m[3]));
    const __m256i high = _mm256_or_si256(_mm256_or_si256(m[4], m[5]), _mm256_or_si256(m[6], m[7]));
    const __m256i any = _mm256_or_si256(low, high);
    return !_mm256_testz_si256(any, any);
  }

  [[gnu::target("avx2")]] static std::size_t skipForward(const std::uint8_t* p, std::size_t from,
                                                         std::size_t n) {
    while (from + kWindow + 1 <= n && !windowHasPair(p + from)) from += kWindow;
    return from;
  }
};
#endif

// Without vector instructions the windows are single positions.
struct Plain {
  static constexpr std::size_t kWindow = 1;
  static std::size_t skipForward(const std::uint8_t* p, std::size_t from, std::size_t n) {
    while (from + 2 <= n && !pairAt(p + from)) ++from;
    return from;
  }
};

// The lowest pair at or after from; n >= 2. The part of the buffer too short for a whole
// window is covered by one more window that ends at the buffer's end and overlaps
// positions already passed; only those at or after from count there.
template <typename Vectors>
std::size_t next(const std::uint8_t* p, std::size_t n, std::size_t from) {
  constexpr std::size_t w = Vectors::kWindow;
  std::size_t i = Vectors::skipForward(p, from, n);
  if (i + w + 1 <= n) {
    for (std::size_t k = i;; ++k) {
      if (pairAt(p + k)) return k;
    }
  }
  std::size_t tailFrom = i;
  if (n >= w + 1) {
    const std::size_t last = n - 1 - w;
    if (Vectors::skipForward(p, last, n) != last) return kNoPair;
    if (tailFrom < last) tailFrom = last;
  }
  for (std::size_t k = tailFrom; k + 1 < n; ++k) {
    if (pairAt(p + k)) return k;
  }
  return kNoPair;
}

}  // namespace

std::uint64_t pairBits(const std::uint8_t* p) {
#if GIFSCRIB_X86_VECTORS
  const __m128i introducer = _mm_set1_epi8(kExtensionIntroducer);
  const __m128i label = _mm_set1_epi8(static_cast<char>(kCommentLabel));
  std::uint64_t bits = 0;
  for (int j = 0; j < 4; ++j) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j + 1));
    const __m128i m = _mm_and_si128(_mm_cmpeq_epi8(here, introducer), _mm_cmpeq_epi8(next, label));
    bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(m)))
            << (16 * j);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int k = 0; k < 64; ++k) bits |= static_cast<std::uint64_t>(pairAt(p + k)) << k;
  return bits;
#endif
}

namespace {

// The kind the processor has, of those asked for at most.
PairVectors available(PairVectors wanted) {
#if GIFSCRIB_X86_VECTORS
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  if (wanted == PairVectors::avx2 && !hasAvx2) return PairVectors::sse2;
  return wanted;
#else
  (void)wanted;
  return PairVectors::plain;
#endif
}

}  // namespace

std::size_t nextPair(std::span<const std::uint8_t> bytes, std::size_t from) {
  return nextPair(bytes, from, PairVectors::avx2);
}

std::size_t nextPair(std::span<const std::uint8_t> bytes, std::size_t from, PairVectors vectors) {
  const std::size_t n = bytes.size();
  if (n < 2 || from >= n - 1) return kNoPair;
  switch (available(vectors)) {
#if GIFSCRIB_X86_VECTORS
    case PairVectors::avx2: return next<Avx2>(bytes.data(), n, from);
    case PairVectors::sse2: return next<Sse2>(bytes.data(), n, from);
#endif
    default: return next<Plain>(bytes.data(), n, from);
  }
}

}  // namespace gifscrib
