// Starts a program with a command line exactly as given, for the runs of gifscrib.exe under
// Wine: Wine quotes and escapes the words it is given, so a DOS command line with its own
// quotes ("text") cannot be passed through it. The command line comes from the variable
// GIFSCRIB_COMMAND_LINE; standard input, output and error are handed on, and the program's
// exit code is this one's.
#include <windows.h>

#include <string>

int main() {
  const DWORD size = GetEnvironmentVariableW(L"GIFSCRIB_COMMAND_LINE", nullptr, 0);
  if (size == 0) return 125;
  std::wstring line(size, L'\0');
  line.resize(GetEnvironmentVariableW(L"GIFSCRIB_COMMAND_LINE", line.data(), size));
  SetEnvironmentVariableW(L"GIFSCRIB_COMMAND_LINE", nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &process)) {
    return 126;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 127;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(code);
}
