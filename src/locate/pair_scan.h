// Finding 0x21 0xFE byte pairs, the start of every comment extension, in a buffer. Every
// such pair is a candidate at its 0x21: in a run of 0x21 bytes followed by 0xFE only the
// last 0x21 is paired with the label, and that is the one found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace gifscrib {

inline constexpr std::size_t kNoPair = static_cast<std::size_t>(-1);

// The lowest index i >= from with bytes[i] == 0x21 and bytes[i + 1] == 0xFE, both inside
// the buffer; kNoPair when there is none.
std::size_t nextPair(std::span<const std::uint8_t> bytes, std::size_t from);

// Bit k set when bytes p[k], p[k + 1] are a pair, for k = 0 .. 63; p[0] .. p[64] must be
// readable. For stretches dense with pairs, where finding them one by one costs more.
std::uint64_t pairBits(const std::uint8_t* p);

// The kinds of vector instructions the search can use; they find the same pairs. The one
// above uses the fastest the processor has.
enum class PairVectors { plain, sse2, avx2 };
// The same search with a chosen kind (one the processor lacks falls back to the next
// below it), so that each kind can be compared with the others.
std::size_t nextPair(std::span<const std::uint8_t> bytes, std::size_t from, PairVectors vectors);

}  // namespace gifscrib
