#pragma once

#include <string>
#include <string_view>

#include "console/output_kind.h"

namespace konverter {

// What the file descriptor `fd` is, decided once at start: a Windows console or a web page takes
// UTF-8 through the platform's console; a POSIX terminal whose locale (LC_CTYPE, taken from the
// environment) uses UTF-8 takes UTF-8 bytes; pipes, files and other terminals take the 8-bit
// texts as they are.
OutputKind outputKind(int fd);

// What the user typed on a terminal that gets UTF-8, as UTF-8: on a Windows console, converted
// from the console's input code page; elsewhere, where such a terminal types UTF-8, as it is.
std::string typedToUtf8(std::string_view typed);

}  // namespace konverter
