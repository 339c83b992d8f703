#pragma once

#include <string>
#include <string_view>

#include "dialogue/writer.h"

namespace konverter {

// How the program's texts should reach the file descriptor `fd`, decided once at start: UTF-8 on
// a POSIX terminal whose locale (LC_CTYPE, taken from the environment) uses UTF-8, and on a
// Windows console; 8-bit as they are on pipes, files and other terminals.
TextForm textFormFor(int fd);

// True when `fd` is a Windows console, which then takes text as Unicode; never on POSIX.
bool isWindowsConsole(int fd);

#ifdef _WIN32
// What the user typed on a console, from the console's input code page to UTF-8.
std::string consoleInputToUtf8(std::string_view typed);

// Writes UTF-8 text to the console `fd` as Unicode. Returns the number of bytes written (all of
// them) or -1.
long writeConsoleUtf8(int fd, const char* text, unsigned size);
#endif

}  // namespace konverter
