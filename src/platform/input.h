// Raw bytes from an input descriptor, for keys that do not come from a terminal.
#pragma once

namespace gifscrib {

inline constexpr int kInputEnded = -1;     // end of input, or the descriptor failed
inline constexpr int kInputNotReady = -2;  // nothing to read yet (only without waiting)

// One byte from fd. With wait false it never blocks.
int readInputByte(int fd, bool wait);

}  // namespace gifscrib
