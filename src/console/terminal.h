#pragma once

#include <string>
#include <string_view>

#include "console/output_kind.h"

namespace konverter {

// What standard output is for a text read by `audience`, decided once at start: a Windows
// console or a web page takes UTF-8 through the platform's console; a POSIX terminal whose locale
// (LC_CTYPE, as the environment names it; the process's locale is left as it is) uses UTF-8 takes
// UTF-8 bytes, and so, for a text only a person reads, do POSIX pipes and files under such a
// locale; other outputs take the 8-bit texts as they are. Whether the platform's console takes the
// bytes does not depend on `audience`.
OutputKind outputKind(Audience audience = Audience::Anyone);

// Whether the program runs in a console window or terminal of its own, which closes when the
// program ends: standard input and output are that console or terminal, and no shell shares it.
// On Windows, the console's only process is this one (started from the Start menu or Explorer);
// on POSIX, the menu entry started it (it sets KONVERTER_OWN_WINDOW=1) as the leader of the
// terminal's session. Never for a web page.
bool ownsWindow();

// What the user typed on a terminal that gets UTF-8, as UTF-8: on a Windows console, converted
// from the console's input code page; elsewhere, where such a terminal types UTF-8, as it is.
std::string typedToUtf8(std::string_view typed);

}  // namespace konverter
