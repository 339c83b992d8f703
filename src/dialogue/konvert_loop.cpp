#include "dialogue/konvert_loop.h"

#include <cstdlib>
#include <cstring>

#include "dialogue/cycle.h"

namespace konverter {

int ioErrorStatus(int readError, int writeError, std::FILE* err) {
  if (readError != 0) std::fprintf(err, "konverter: read error: %s\n", std::strerror(readError));
  if (writeError != 0) std::fprintf(err, "konverter: write error: %s\n", std::strerror(writeError));
  return code(readError != 0 || writeError != 0 ? ExitStatus::IoError : ExitStatus::Finished);
}

int finishRun(Sink& out, const Source* in, ExitStatus ending, std::FILE* err) {
  out.drain();
  const int status = ioErrorStatus(in != nullptr ? in->error() : 0, out.error(), err);
  return status != 0 ? status : code(ending);
}

void konvertLoop(Reader& in, Writer& out, Finish finish) {
  static RunState state;
  if (converse(state, in, out) == Ending::Declined) std::exit(finish(ExitStatus::Declined));
}

}  // namespace konverter
