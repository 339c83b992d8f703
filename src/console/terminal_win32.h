#pragma once

namespace konverter {

// Writes UTF-8 text to the console `fd` as Unicode. Returns the number of bytes written (all of
// them) or -1 with errno set.
long writeConsoleUtf8(int fd, const char* text, unsigned size);

}  // namespace konverter
