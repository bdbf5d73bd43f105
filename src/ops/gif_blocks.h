// Which byte before the trailer /t- may take: only one that provably belongs to no block.
#pragma once
#include <cstdint>

#include "platform/file.h"

namespace gifscrib {

// Whether the byte before the trailer at size - 1 is spare: the blocks, followed from the
// logical screen, reach it without meeting a byte that starts no block, and it is a single
// 0x00 standing between blocks. False wherever the walk cannot reach it (a stray byte or a
// damaged block earlier, a trailer before it, a block cut short by it) and where it ends
// a block. True for a file of at most 7 bytes, whose byte before the trailer is part of
// the signature, which the embedding leaves alone. Reads the file forward up to that
// byte; read failures end the run.
bool byteBeforeTrailerIsSpare(File& gif, std::int64_t size);

}  // namespace gifscrib
