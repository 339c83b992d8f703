#pragma once

#include "dialogue/reader.h"
#include "dialogue/writer.h"
#include "state/run_state.h"

namespace konverter {

// What the dialogue does when the user declines another conversion: the run's ends the process
// (status 1) and does not return; a test's may return, and konvertLoop then returns too.
class Decline {
 public:
  virtual void operator()() = 0;

 protected:
  ~Decline() = default;
};

// Holds the dialogue over the run state `s`, reading with `in` and writing with `out`. Returns
// when the user's answer is neither yes nor no (having written the reprimand); on N or n calls
// `decline`, with everything written put in the writer's sink. A failed write ends the input (see
// Source), so the dialogue ends as at the end of the input.
void konvertLoop(RunState& s, Reader& in, Writer& out, Decline& decline);

}  // namespace konverter
