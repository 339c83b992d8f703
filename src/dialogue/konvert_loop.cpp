#include "dialogue/konvert_loop.h"

#include <cstdlib>

#include "dialogue/cycle.h"
#include "dialogue/fd_streams.h"

namespace konverter {

namespace {

FdOutBuf& stdoutBuf() {
  static FdOutBuf buf(1);
  return buf;
}

}  // namespace

Writer& standardOutput() {
  static Writer out(stdoutBuf());
  return out;
}

void konvertLoop() {
  static FdInBuf stdinBuf(0, stdoutBuf());
  static Reader in(stdinBuf);
  static RunState state;
  const Ending ending = converse(state, in, standardOutput());
  standardOutput().flush();
  if (ending == Ending::Declined) std::exit(1);
}

}  // namespace konverter
