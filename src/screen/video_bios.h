// A small emulated PC video BIOS: the interrupt 10h functions and the interrupt 11h
// equipment list that the screen support calls, and text-mode video memory that is a
// console's cell grid (character and attribute bytes, row after row). The program runs
// on a VGA colour adapter in 80-column text mode; the other adapter kinds answer as the
// real ones do, so the classification and the screen save can be tried on each.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "screen/console.h"

namespace gifscrib {

// Video adapter classes: 0 MDA, 1 CGA, 2 EGA colour, 3 EGA monochrome, 4 VGA colour,
// 5 VGA monochrome, 6 MCGA colour, 7 MCGA monochrome, 255 none recognised.
using AdapterClass = std::uint8_t;
inline constexpr AdapterClass kAdapterNone = 255;

// The four general registers of a BIOS call, with their byte halves.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;

  static std::uint8_t high(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
  static std::uint8_t low(std::uint16_t r) { return static_cast<std::uint8_t>(r & 0xFF); }
  static void setHigh(std::uint16_t& r, std::uint8_t v) {
    r = static_cast<std::uint16_t>((r & 0x00FF) | (v << 8));
  }
  static void setLow(std::uint16_t& r, std::uint8_t v) {
    r = static_cast<std::uint16_t>((r & 0xFF00) | v);
  }
  std::uint8_t ah() const { return high(ax); }
  std::uint8_t al() const { return low(ax); }
  std::uint8_t bh() const { return high(bx); }
  std::uint8_t bl() const { return low(bx); }
  std::uint8_t cl() const { return low(cx); }
};

// How one kind of adapter answers. A call an adapter does not know leaves the
// registers as they were.
struct AdapterProfile {
  std::optional<std::uint8_t> displayCode;  // AX = 1A00h: the active display's code
  struct EgaInformation {
    bool monochrome;
    std::uint8_t switchSetting;
  };
  std::optional<EgaInformation> egaInformation;  // AH = 12h, BL = 10h
  bool fontInformation;                          // AX = 1130h
  std::uint8_t videoMode;                        // AH = 0Fh: 3 colour text, 7 monochrome
  std::uint16_t characterHeight;                 // scan lines per character cell
  std::uint8_t initialVideoMode;                 // bits 4-5 of the equipment list
  std::uint16_t videoSegment;                    // B000h or B800h: where the text page is
  std::size_t videoMemorySize;                   // bytes of video memory in that segment
};

// The program's adapter: VGA with an analog colour display, 16-line font.
extern const AdapterProfile kVgaColourAdapter;
// The others, for trying the classification and the screen save on each.
extern const AdapterProfile kVgaColour50LineAdapter;  // 8-line font
extern const AdapterProfile kEgaColour43LineAdapter;  // 8-line font, no display combination
extern const AdapterProfile kEgaMonochromeAdapter;    // 14-line font
extern const AdapterProfile kMcgaColourAdapter;       // no EGA information
extern const AdapterProfile kCgaAdapter;              // answers neither call
extern const AdapterProfile kMdaAdapter;              // answers neither call

class VideoBios {
 public:
  // Video memory is console's cell grid (then memory past the visible page).
  VideoBios(Console& console, const AdapterProfile& profile);

  void interrupt10(Registers& r);
  void interrupt11(Registers& r);

  // Copies video memory from offset of segment into bytes; a segment without memory
  // reads as 0xFF bytes.
  void readMemory(std::uint16_t segment, std::size_t offset, std::span<std::uint8_t> bytes);
  // Copies bytes into video memory at offset of segment; writes to a segment without
  // memory are lost.
  void writeMemory(std::uint16_t segment, std::size_t offset, std::span<const std::uint8_t> bytes);

  std::uint8_t activePage() const { return activePage_; }

 private:
  std::uint8_t* cellByte(std::size_t offset);
  std::size_t memorySize() const;

  Console& console_;
  AdapterProfile profile_;
  std::vector<std::uint8_t> pastPage_;  // video memory behind the visible page (at least)
  std::uint8_t activePage_ = 0;
};

// The program-wide state of the screen support.
struct VideoState {
  AdapterClass activeAdapter = 0;   // set by every adapter detection
  bool snowCheck = false;           // direct writes would wait for the retrace (CGA)
  std::unique_ptr<VideoBios> bios;  // made on first use: a VGA over the run's console
};

}  // namespace gifscrib
