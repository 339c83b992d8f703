#pragma once

#include <string_view>

#include "dialogue/writer.h"

namespace konverter {

// Writes the answer to the option `arg` to `out` and returns true when it is --help (a usage in
// Estonian) or --version (the version, the copyright and the license); any other argument is
// ignored: writes nothing and returns false.
bool writeOption(std::string_view arg, Writer& out);

}  // namespace konverter
