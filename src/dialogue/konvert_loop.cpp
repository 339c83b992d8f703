/*
 * Turns the ending that converse() returns into the call of `decline`.
 */
#include "dialogue/konvert_loop.h"

#include "dialogue/cycle.h"

namespace konverter {

void konvertLoop(RunState& s, Reader& in, Writer& out, Decline& decline) {
  if (converse(s, in, out) == Ending::Declined) decline();
}

}  // namespace konverter
