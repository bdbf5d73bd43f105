#include "screen/video_bios.h"

#include <algorithm>

namespace gifscrib {

const AdapterProfile kVgaColourAdapter{
    8, AdapterProfile::EgaInformation{false, 0x09}, true, 3, 16, 2, 0xB800, 0x8000};
const AdapterProfile kVgaColour50LineAdapter{
    8, AdapterProfile::EgaInformation{false, 0x09}, true, 3, 8, 2, 0xB800, 0x8000};
const AdapterProfile kEgaColour43LineAdapter{
    std::nullopt, AdapterProfile::EgaInformation{false, 0x09}, true, 3, 8, 2, 0xB800, 0x8000};
const AdapterProfile kEgaMonochromeAdapter{
    std::nullopt, AdapterProfile::EgaInformation{true, 0x0B}, true, 7, 14, 3, 0xB000, 0x8000};
const AdapterProfile kMcgaColourAdapter{0x0C, std::nullopt, true, 3, 16, 2, 0xB800, 0x8000};
const AdapterProfile kCgaAdapter{std::nullopt, std::nullopt, false, 3, 8, 2, 0xB800, 0x4000};
const AdapterProfile kMdaAdapter{std::nullopt, std::nullopt, false, 7, 14, 3, 0xB000, 0x1000};

VideoBios::VideoBios(Console& console, const AdapterProfile& profile)
    : console_(console), profile_(profile) {}

// A console bigger than any PC screen (a window made larger at any time) still has all
// of its page in video memory.
std::size_t VideoBios::memorySize() const {
  return std::max(profile_.videoMemorySize, console_.cells().size() * 2);
}

void VideoBios::interrupt10(Registers& r) {
  switch (r.ah()) {
    case 0x01:  // set cursor shape
      console_.setCursorShape(r.cx);
      break;
    case 0x03:  // read cursor shape and position (the console has page 0 only)
      r.cx = console_.cursorShape();
      r.dx = r.bh() != 0 ? 0
                         : static_cast<std::uint16_t>(((console_.cursorRow() - 1) << 8) |
                                                      (console_.cursorColumn() - 1));
      break;
    case 0x05:  // select the active display page
      activePage_ = r.al();
      break;
    case 0x0F:  // current video mode, columns, active page
      Registers::setLow(r.ax, profile_.videoMode);
      Registers::setHigh(r.ax, static_cast<std::uint8_t>(console_.columns()));
      Registers::setHigh(r.bx, activePage_);
      break;
    case 0x11:  // character generator: AL = 30h is the font information
      if (r.al() == 0x30 && profile_.fontInformation) {
        r.cx = profile_.characterHeight;
        Registers::setLow(r.dx, static_cast<std::uint8_t>(console_.rows() - 1));
      }
      break;
    case 0x12:  // alternate select: BL = 10h is the EGA information
      if (r.bl() == 0x10 && profile_.egaInformation) {
        Registers::setHigh(r.bx, profile_.egaInformation->monochrome ? 0x01 : 0x00);
        Registers::setLow(r.bx, 3);  // 256 KiB
        Registers::setHigh(r.cx, 0);
        Registers::setLow(r.cx, profile_.egaInformation->switchSetting);
      }
      break;
    case 0x1A:  // display combination: AL = 00h reads it
      if (r.al() == 0x00 && profile_.displayCode) {
        Registers::setLow(r.ax, 0x1A);
        Registers::setLow(r.bx, *profile_.displayCode);
        Registers::setHigh(r.bx, 0);
      }
      break;
    default: break;
  }
}

void VideoBios::interrupt11(Registers& r) {
  // One floppy drive, the initial video mode in bits 4 and 5.
  r.ax = static_cast<std::uint16_t>(0x0001 | ((profile_.initialVideoMode & 3) << 4));
}

std::uint8_t* VideoBios::cellByte(std::size_t offset) {
  std::span<Cell> cells = console_.cells();
  const std::size_t cell = offset / 2;
  if (cell < cells.size()) return offset % 2 == 0 ? &cells[cell].ch : &cells[cell].attr;
  if (pastPage_.size() < memorySize()) pastPage_.resize(memorySize(), 0);
  return &pastPage_[offset - cells.size() * 2];
}

// Memory repeats through its segment, as the adapters decode only the low address bits.
void VideoBios::readMemory(std::uint16_t segment, std::size_t offset,
                           std::span<std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = segment == profile_.videoSegment ? *cellByte((offset + i) % memorySize()) : 0xFF;
  }
}

void VideoBios::writeMemory(std::uint16_t segment, std::size_t offset,
                            std::span<const std::uint8_t> bytes) {
  if (segment != profile_.videoSegment) return;
  std::span<Cell> cells = console_.cells();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t at = (offset + i) % memorySize();
    *cellByte(at) = bytes[i];
    // A character byte written to video memory is shown through code page 437.
    if (at % 2 == 0 && at / 2 < cells.size()) cells[at / 2].glyph = kNoGlyph;
  }
  console_.cellsChanged();
}

}  // namespace gifscrib
