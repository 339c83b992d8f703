#pragma once

#include "bytes/text_form.h"

namespace konverter {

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
