// The Win32 side of the host's handles: a NativeHandle as the HANDLE it holds and back,
// and the OVERLAPPED that gives a read or a write its file offset. Only the Win32
// variants include this.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/file.h"

namespace gifscrib {

inline HANDLE handleOf(NativeHandle h) { return reinterpret_cast<HANDLE>(h); }
inline HANDLE handleOf(const File& file) { return handleOf(file.descriptor()); }
inline NativeHandle nativeOf(HANDLE h) { return reinterpret_cast<NativeHandle>(h); }

// A synchronous read or write at this offset of a file (ReadFile, WriteFile, LockFileEx).
inline OVERLAPPED overlappedAt(std::int64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return where;
}

}  // namespace gifscrib
