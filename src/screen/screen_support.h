// What the viewer needs beyond the console: the cursor's shape and visibility, and a
// full copy of the text screen with the cursor position that can be put back exactly.
#pragma once
#include <cstdint>
#include <vector>

#include "run.h"

namespace gifscrib {

struct ScreenSave {
  std::vector<std::uint8_t> block;  // video segment, byte count, then the screen bytes
  int savedCursorColumn = 1;
  int savedCursorRow = 1;
};

void saveScreen(Run& run, ScreenSave& save);
void restoreScreen(Run& run, ScreenSave& save);
std::uint16_t readCursorShape(Run& run);
void setCursorShape(Run& run, std::uint16_t shape);
void showCursor(Run& run);
void hideCursor(Run& run);
void setNormalCursor(Run& run);  // the underline shape for the adapter
void setBlockCursor(Run& run);

}  // namespace gifscrib
