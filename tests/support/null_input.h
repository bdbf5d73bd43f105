// A descriptor of input that is at its end at once (the null device), for consoles that
// read keys the way a run without a terminal reads standard input.
#pragma once

namespace gifscrib::test {

// Opens the null device for reading; -1 when it cannot be opened.
int openNullInput();
// Closes what openNullInput gave.
void closeNullInput(int fd);

}  // namespace gifscrib::test
