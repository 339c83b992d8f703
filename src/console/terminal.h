#pragma once

#include <string>
#include <string_view>

#include "console/text_form.h"

namespace konverter {

// How the program's texts should reach the file descriptor `fd`, decided once at start: UTF-8 on
// a POSIX terminal whose locale (LC_CTYPE, taken from the environment) uses UTF-8, and on a
// Windows console; 8-bit as they are on pipes, files and other terminals.
TextForm textFormFor(int fd);

// True when `fd` is a Windows console, which then takes text as Unicode; never on POSIX.
bool isWindowsConsole(int fd);

// What the user typed on a terminal that gets UTF-8, as UTF-8: on a Windows console, converted
// from the console's input code page; on POSIX, where such a terminal types UTF-8, as it is.
std::string typedToUtf8(std::string_view typed);

#ifdef _WIN32
// Writes UTF-8 text to the console `fd` as Unicode. Returns the number of bytes written (all of
// them) or -1.
long writeConsoleUtf8(int fd, const char* text, unsigned size);
#endif

}  // namespace konverter
