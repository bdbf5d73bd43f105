// Text at the Windows API: names and messages go to and from UTF-16 through one code page,
// the console's (the system's OEM code page when the program has no console), so a name
// typed, shown and opened is the same name. Only the Win32 variants include this.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace gifscrib {

// The code page of names: the console's output code page, else the OEM code page.
UINT nameCodePage();

// Bytes in the name code page to UTF-16.
std::wstring toWide(std::string_view bytes);
// UTF-16 to the name code page; a character it lacks becomes "?" and sets *lossy.
std::string fromWide(std::wstring_view wide, bool* lossy = nullptr);

// The system's description of a Win32 error, without its final period and line end.
std::string errorText(DWORD error);

}  // namespace gifscrib
