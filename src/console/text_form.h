#pragma once

namespace konverter {

// How the program's texts reach an output. They are 8-bit (õ is 0xF5, as in Latin-1); a terminal
// that shows UTF-8, and a Windows console, get them in UTF-8 instead.
enum class TextForm { Latin1, Utf8 };

}  // namespace konverter
