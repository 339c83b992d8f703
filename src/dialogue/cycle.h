#pragma once

#include "dialogue/reader.h"
#include "dialogue/writer.h"
#include "state/run_state.h"

namespace konverter {

// How a dialogue ended: the user answered N or n, or anything else (or nothing).
enum class Ending { Declined, Reprimanded };

// Writes the blank line, the title banner and the list of units.
void writeBanner(Writer& out);

// Tells the user, after the dialogue, that Enter closes the program's window.
void writeCloseWindow(Writer& out);

// Runs conversion cycles over `s` until an answer other than Y or y. Writes the reprimand
// itself when the answer is neither yes nor no; writes nothing after a decline.
Ending converse(RunState& s, Reader& in, Writer& out);

}  // namespace konverter
