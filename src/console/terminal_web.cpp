#include "console/terminal.h"

namespace konverter {

// The page shows and types Unicode: the program's texts reach it in UTF-8, as on a UTF-8
// terminal, and what is typed arrives in UTF-8.
OutputKind outputKind(Audience) { return {TextForm::Utf8, true}; }

// The page stays open after the program ends, and offers a new run.
bool ownsWindow() { return false; }

std::string typedToUtf8(std::string_view typed) { return std::string(typed); }

}  // namespace konverter
