// Turns the bytes a terminal sends for its keys into the key codes of the PC keyboard:
// a character key gives its code page 437 code, a key without a character gives 0 and
// then its scan code. A pure function of the bytes, so every sequence is table-tested.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace gifscrib {

// Scan codes of the keys the program acts on.
inline constexpr int kScanUp = 0x48;
inline constexpr int kScanDown = 0x50;
inline constexpr int kScanLeft = 0x4B;
inline constexpr int kScanRight = 0x4D;
inline constexpr int kScanHome = 0x47;
inline constexpr int kScanEnd = 0x4F;
inline constexpr int kScanPageUp = 0x49;
inline constexpr int kScanPageDown = 0x51;
inline constexpr int kScanInsert = 0x52;
inline constexpr int kScanDelete = 0x53;
// Second code of every other key without a character (function keys, Alt combinations,
// sequences not known): no key table of the program uses it.
inline constexpr int kScanOther = 0xFF;

struct DecodedKey {
  enum class Status { needMore, done };
  Status status = Status::needMore;
  std::size_t consumed = 0;  // bytes the key took (done only)
  int codes[2] = {0, 0};
  int codeCount = 0;  // 0: bytes that are no key (a late cursor-position answer)
};

enum class InputPause { mayFollow, idle };

// Decodes the key at the start of bytes. needMore when the bytes begin a key that is not
// complete yet (an escape sequence or a UTF-8 character cut short) and more may follow;
// once the input is idle (no byte came within a short wait) such a start is resolved:
// a lone ESC is the Esc key (27), anything else a key without a character.
DecodedKey decodeKey(std::span<const std::uint8_t> bytes, InputPause pause);

}  // namespace gifscrib
