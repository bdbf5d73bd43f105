// Putting files back after a change failed part-way: writes, a cut, and the removal of a
// file the run created. They never end the run (the run is usually ending already) and
// are not counted by the fault hook; each says whether it worked.
#pragma once
#include <cstdint>
#include <span>

#include "platform/file.h"

namespace gifscrib {

bool undoWrite(File& file, std::int64_t offset, std::span<const std::uint8_t> bytes) noexcept;
// Leaves a file that already has this length alone.
bool undoTruncate(File& file, std::int64_t length) noexcept;
// Flushes the file's data to the device.
bool undoSync(File& file) noexcept;
// Removes the file the run created as file, which may still be open.
bool undoCreate(File& file) noexcept;

}  // namespace gifscrib
