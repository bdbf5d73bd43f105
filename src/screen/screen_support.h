// What the viewer needs beyond the console: the video adapter's class, the cursor's
// shape and visibility, and a full copy of the text screen with the cursor position that
// can be put back exactly. Everything goes through the video state.s BIOS (a VGA over the
// console unless a test has put another adapter in place).
#pragma once
#include <cstdint>
#include <vector>

#include "screen/console.h"
#include "screen/video_bios.h"

namespace gifscrib {

struct ScreenSave {
  // The video segment (16-bit), the byte count N (16-bit), then N bytes copied from the
  // start of that segment; N + 16 bytes long. Empty when nothing is saved.
  std::vector<std::uint8_t> block;
  int savedCursorColumn = 1;
  int savedCursorRow = 1;
  // What video memory cannot hold: the characters beyond code page 437, and the grid
  // as it was, should the window change its size before the screen is put back.
  std::vector<Cell> cells;
  int columns = 0;
  int rows = 0;
};

// The video state.s BIOS, made on first use over the console.
VideoBios& videoBios(Console& console, VideoState& video);

// Sets video.activeAdapter from the BIOS (and the snow-check flag for adapters it
// does not recognise); makes display page 0 the active page.
void detectAdapter(Console& console, VideoState& video);
// Classifies the adapter on its own, leaving activeAdapter as it is.
AdapterClass queryAdapterClass(Console& console, VideoState& video);
std::uint16_t queryCharHeight(Console& console,
                              VideoState& video);  // scan lines per character cell

// Saves the screen and the cursor position; on the terminal the alternate screen is
// shown from here on. A heap that cannot hold the copy ends the run (error 203).
void saveScreen(Console& console, VideoState& video, ScreenSave& save);
// Puts the saved screen back (on the terminal: the main screen again), frees the copy
// and puts the cursor back.
void restoreScreen(Console& console, VideoState& video, ScreenSave& save);

// Cursor shapes in the BIOS form (see console.h), all on display page 0.
std::uint16_t readCursorShape(Console& console, VideoState& video);
void setCursorShape(Console& console, VideoState& video, std::uint16_t shape);
void showCursor(Console& console,
                VideoState& video);  // clears the cursor-off bit of the current shape
void hideCursor(Console& console, VideoState& video);  // sets it
void setNormalCursor(Console& console,
                     VideoState& video);  // detectAdapter, then the underline shape for the adapter
void setBlockCursor(Console& console,
                    VideoState& video);  // detectAdapter, then the block shape 0x0010

}  // namespace gifscrib
