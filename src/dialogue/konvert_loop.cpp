#include "dialogue/konvert_loop.h"

#include <cstdlib>
#include <cstring>

#include "console/fd_streams.h"
#include "console/terminal.h"
#include "dialogue/cycle.h"

namespace konverter {

namespace {

// Standard output is asked once what it is; its buffer and the dialogue's writer follow the
// answer. Whether the platform's console takes the bytes is the same for every audience.
const OutputKind& stdoutKind() {
  static const OutputKind kind = outputKind(1);
  return kind;
}

FdOutBuf& stdoutBuf() {
  static FdOutBuf buf(1, stdoutKind().console);
  return buf;
}

}  // namespace

Writer& standardOutput(Audience audience) {
  if (audience == Audience::Person) {
    static Writer out(stdoutBuf(), outputKind(1, Audience::Person).form);
    return out;
  }
  static Writer out(stdoutBuf(), stdoutKind().form);
  return out;
}

int ioErrorStatus(int readError, int writeError, std::FILE* err) {
  if (readError != 0) std::fprintf(err, "konverter: read error: %s\n", std::strerror(readError));
  if (writeError != 0) std::fprintf(err, "konverter: write error: %s\n", std::strerror(writeError));
  return readError != 0 || writeError != 0 ? 2 : 0;
}

int flushStandardOutput() {
  stdoutBuf().pubsync();
  return ioErrorStatus(0, stdoutBuf().error(), stderr);
}

void konvertLoop() {
  static FdInBuf stdinBuf(0, stdoutBuf());
  static Reader in(stdinBuf);
  static RunState state;
  const Ending ending = converse(state, in, standardOutput());
  // Everything reaches standard output, or fails to, before the status is decided.
  stdoutBuf().pubsync();
  if (const int status = ioErrorStatus(stdinBuf.error(), stdoutBuf().error(), stderr);
      status != 0) {
    std::exit(status);
  }
  if (ending == Ending::Declined) std::exit(1);
}

}  // namespace konverter
