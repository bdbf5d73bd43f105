/*
 * Converts names and messages between UTF-16 and the bytes of one code page. Both directions call
 * the Windows converter twice, first without a buffer to learn the length, then to fill a string
 * of that length. errorText sends the system's message through fromWide.
 */
#include "platform/text_win32.h"

namespace gifscrib {

UINT nameCodePage() {
  const UINT console = GetConsoleOutputCP();
  return console != 0 ? console : GetOEMCP();
}

std::wstring toWide(std::string_view bytes) {
  // The converter reports failure for a length of zero, so empty input never reaches it.
  if (bytes.empty()) return {};
  const UINT page = nameCodePage();
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(page, 0, bytes.data(), size, wide.data(), n);
  return wide;
}

std::string fromWide(std::wstring_view wide, bool* lossy) {
  if (lossy != nullptr) *lossy = false;
  if (wide.empty()) return {};
  const UINT page = nameCodePage();
  const int size = static_cast<int>(wide.size());
  // UTF-8 and UTF-7 take no default character.
  const bool takesDefault = page != CP_UTF8 && page != CP_UTF7;
  // For UTF-8 and UTF-7 the call fails if given a default character or a flag pointer, so both are
  // null there and *lossy stays false.
  BOOL usedDefault = FALSE;
  BOOL* used = takesDefault ? &usedDefault : nullptr;
  const int n = WideCharToMultiByte(page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(page, 0, wide.data(), size, bytes.data(), n, takesDefault ? "?" : nullptr,
                      used);
  if (lossy != nullptr) *lossy = usedDefault != FALSE;
  return bytes;
}

std::string errorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "Windows error " + std::to_string(error);
  std::wstring wide(text, n);
  // The system allocated this buffer, so it is freed here, after the copy.
  LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                           wide.back() == L'.')) {
    wide.pop_back();
  }
  return fromWide(wide);
}

}  // namespace gifscrib
