#pragma once

namespace konverter {

// The form in which an output takes the program's texts. They are 8-bit (õ is 0xF5, as in
// Latin-1); a terminal that shows UTF-8, a Windows console and a web page get them in UTF-8.
enum class TextForm { Latin1, Utf8 };

}  // namespace konverter
