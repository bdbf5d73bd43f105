#include "screen/screen_support.h"

#include <new>

#include "base/run_end.h"

namespace gifscrib {
namespace {

// Class of each display combination code 1 to 12 (index 0 is code 1).
constexpr AdapterClass displayCodeClasses[12] = {0, 1, 0, 2, 3, 0, 5, 4, 0, 6, 7, 6};
// Class of an EGA by its switch setting, indexed by (setting shr 1) div 3.
constexpr AdapterClass egaSwitchClasses[3] = {2, 2, 3};

Registers call10(Console& console, VideoState& video, std::uint16_t ax, std::uint16_t bx = 0,
                 std::uint16_t cx = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  videoBios(console, video).interrupt10(r);
  return r;
}

bool monochromeClass(AdapterClass c) { return c == 0 || c == 3 || c == 5 || c == 7; }

// Bytes of the screen save for a character height and an adapter class (80 columns of
// character and attribute: 25, 43, 50, 25, 27 and 25 rows); 0 when the table has none.
std::size_t tableByteCount(std::uint16_t height, AdapterClass c) {
  switch (height) {
    case 8: return c == 1 ? 4000 : (c == 2 || c == 3) ? 6880 : 8000;
    case 14: return (c == 2 || c == 3) ? 4000 : 4320;
    case 16: return 4000;
    default: return 0;
  }
}

void putWord(std::vector<std::uint8_t>& block, std::size_t at, std::size_t value) {
  block[at] = static_cast<std::uint8_t>(value & 0xFF);
  block[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

VideoBios& videoBios(Console& console, VideoState& video) {
  if (!video.bios) video.bios = std::make_unique<VideoBios>(console, kVgaColourAdapter);
  return *video.bios;
}

void detectAdapter(Console& console, VideoState& video) {
  video.activeAdapter = kAdapterNone;
  const Registers combination = call10(console, video, 0x1A00);
  if (combination.al() == 0x1A) {
    // A code outside 1 to 12 (0: no display) leaves the adapter unrecognised.
    const int code = combination.bl();
    if (code >= 1 && code <= 12) video.activeAdapter = displayCodeClasses[code - 1];
  } else {
    const Registers ega = call10(console, video, 0x1200, 0x0010);
    if (ega.bl() != 0x10) video.activeAdapter = egaSwitchClasses[((ega.cl() & 0x0F) >> 1) / 3];
  }
  const std::uint8_t mode = call10(console, video, 0x0F00).al();
  if (video.activeAdapter == kAdapterNone) {
    video.activeAdapter = mode == 7 ? 0 : 1;
    video.snowCheck = true;
  }
  call10(console, video, 0x0500);
}

AdapterClass queryAdapterClass(Console& console, VideoState& video) {
  const Registers combination = call10(console, video, 0x1A00);
  if (combination.al() == 0x1A) {
    switch (combination.bl()) {
      case 0: return kAdapterNone;
      case 1: return 0;
      case 2: return 1;
      case 4: return 2;
      case 5: return 3;
      case 7: return 5;
      case 8: return 4;
      case 10:
      case 12: return 6;
      case 11: return 7;
      default: return 1;
    }
  }
  if (call10(console, video, 0x1200, 0x0010).bx != 0x0010) {
    return call10(console, video, 0x1200, 0x0010).bh() == 0 ? 2 : 3;
  }
  Registers equipment;
  videoBios(console, video).interrupt11(equipment);
  return ((equipment.ax >> 4) & 3) == 3 ? 0 : 1;
}

std::uint16_t queryCharHeight(Console& console, VideoState& video) {
  const AdapterClass c = queryAdapterClass(console, video);
  if (c == 1) return 8;
  if (c == 0) return 14;
  // Classes 2 to 7, and an adapter that reports no display: ask for the font.
  return call10(console, video, 0x1130).cx;
}

void saveScreen(Console& console, VideoState& video, ScreenSave& save) {
  Console& con = console;
  save.savedCursorColumn = con.cursorColumn();
  save.savedCursorRow = con.cursorRow();
  const AdapterClass c = queryAdapterClass(console, video);
  const std::uint16_t segment = monochromeClass(c) ? 0xB000 : 0xB800;
  const std::uint16_t height = queryCharHeight(console, video);
  // Where the table has no count, or its count would not cover the whole visible page
  // (a screen larger than the adapter's usual ones), the whole page is saved.
  const std::size_t page = con.cells().size() * 2;
  std::size_t count = c == kAdapterNone ? 0 : tableByteCount(height, c);
  if (count < page) count = page;
  try {
    save.block.assign(count + 16, 0);
  } catch (const std::bad_alloc&) {
    runtimeError(kHeapOverflow, "save the screen", "heap overflow");
  }
  putWord(save.block, 0, segment);
  putWord(save.block, 2, count);
  videoBios(console, video).readMemory(segment, 0, std::span(save.block).subspan(4, count));
  save.cells.assign(con.cells().begin(), con.cells().end());
  save.columns = con.columns();
  save.rows = con.rows();
  con.enterAlternateScreen();
}

void restoreScreen(Console& console, VideoState& video, ScreenSave& save) {
  Console& con = console;
  const bool sameSize = save.columns == con.columns() && save.rows == con.rows();
  if (sameSize && save.block.size() >= 16) {
    const auto segment = static_cast<std::uint16_t>(save.block[0] | (save.block[1] << 8));
    // The block is N + 16 bytes long; its count word holds N for every PC screen size.
    const std::size_t count = save.block.size() - 16;
    videoBios(console, video).writeMemory(segment, 0, std::span(save.block).subspan(4, count));
    std::span<Cell> cells = con.cells();
    for (std::size_t i = 0; i < cells.size() && i < save.cells.size(); ++i) {
      cells[i].glyph = save.cells[i].glyph;
    }
    con.cellsChanged();
  }
  save.block.clear();
  save.block.shrink_to_fit();
  con.leaveAlternateScreen();
  if (sameSize) {
    con.setCursor(save.savedCursorColumn, save.savedCursorRow);
  } else if (save.columns > 0) {
    // The window changed while the copy was kept: the screen comes back as the terminal
    // would show it at the new size.
    con.restoreGrid(save.cells, save.columns, save.rows, save.savedCursorColumn,
                    save.savedCursorRow);
  }
  save.cells.clear();
}

std::uint16_t readCursorShape(Console& console, VideoState& video) {
  return call10(console, video, 0x0300).cx;
}

void setCursorShape(Console& console, VideoState& video, std::uint16_t shape) {
  call10(console, video, 0x0100, 0, shape);
}

void showCursor(Console& console, VideoState& video) {
  setCursorShape(console, video, readCursorShape(console, video) & ~kCursorOffBit);
}

void hideCursor(Console& console, VideoState& video) {
  setCursorShape(console, video, readCursorShape(console, video) | kCursorOffBit);
}

void setNormalCursor(Console& console, VideoState& video) {
  detectAdapter(console, video);
  // The screen's row count picks the table row: 25 rows (8, 14 or 16-line cells) or
  // 40 rows (10-line cells); every other case gets lines 6 to 7.
  const int rows = console.rows();
  const AdapterClass adapter = video.activeAdapter;
  std::uint16_t shape = 0x0607;
  if (rows == 25) {
    if (adapter == 0) shape = 0x0B0C;
    if (adapter == 4) shape = 0x0D0E;
  } else if (rows == 40) {
    shape = 0x0809;
  }
  setCursorShape(console, video, shape);
}

void setBlockCursor(Console& console, VideoState& video) {
  detectAdapter(console, video);
  setCursorShape(console, video, 0x0010);
}

}  // namespace gifscrib
