// Turns the bytes a terminal sends for its keys into the key codes of the PC keyboard:
// a character key gives its code page 437 code, a key without a character gives 0 and
// then its scan code. A pure function of the bytes, so every sequence is table-tested.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/keys.h"

namespace gifscrib {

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
