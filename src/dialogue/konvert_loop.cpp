#include "dialogue/konvert_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/fd_streams.h"
#include "console/terminal.h"
#include "dialogue/cycle.h"

namespace konverter {

namespace {

FdOutBuf& stdoutBuf() {
  static FdOutBuf buf(1, isWindowsConsole(1));
  return buf;
}

}  // namespace

Writer& standardOutput() {
  static Writer out(stdoutBuf(), textFormFor(1));
  return out;
}

void konvertLoop() {
  static FdInBuf stdinBuf(0, stdoutBuf());
  static Reader in(stdinBuf);
  static RunState state;
  const Ending ending = converse(state, in, standardOutput());
  standardOutput().flush();
  if (const int error = stdoutBuf().error(); error != 0) {
    std::fprintf(stderr, "konverter: write error: %s\n", std::strerror(error));
    std::exit(2);
  }
  if (ending == Ending::Declined) std::exit(1);
}

}  // namespace konverter
