#pragma once

namespace konverter {

// How the program's texts reach an output. They are 8-bit (õ is 0xF5, as in Latin-1); a terminal
// that shows UTF-8, a Windows console and a web page get them in UTF-8 instead.
enum class TextForm { Latin1, Utf8 };

// Who reads a text: anyone, scripts too (the dialogue, whose bytes in pipes and files scripts may
// rely on), or only a person (help, version).
enum class Audience { Anyone, Person };

// What an output is, as far as writing to it goes.
struct OutputKind {
  TextForm form = TextForm::Latin1;
  // The platform's console takes the bytes (a Windows console, a web page): they are UTF-8, and
  // each write must hold whole characters.
  bool console = false;
};

}  // namespace konverter
