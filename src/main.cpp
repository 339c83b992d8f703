// The process: standard input and output made into the dialogue's source and sink, the dialogue,
// and the exit status.
#include <cstdio>
#include <cstdlib>

#include "console/fd_sink.h"
#include "console/fd_source.h"
#include "console/terminal.h"
#include "dialogue/cycle.h"
#include "dialogue/konvert_loop.h"
#include "dialogue/options.h"
#include "run/exit_status.h"

namespace {

using namespace konverter;

// Standard output, asked once what it is. Its buffer is fully buffered: written when full, and
// whenever standard input would wait (FdSource drains it first).
FdSink* standardOutput = nullptr;
FdSource* standardInput = nullptr;

int finish(ExitStatus ending) { return finishRun(*standardOutput, standardInput, ending, stderr); }

}  // namespace

// --help and --version as the first argument are answered, for a person to read; every other
// argument is ignored.
int main(int argc, char* argv[]) {
  const OutputKind kind = outputKind(1);
  static FdSink out(1, kind.console);
  standardOutput = &out;
  if (argc > 1) {
    Writer answer(out, outputKind(1, Audience::Person).form);
    if (writeOption(argv[1], answer)) return finish(ExitStatus::Finished);
  }
  static FdSource in(0, out);
  standardInput = &in;
  Reader reader(in);
  Writer writer(out, kind.form, typedToUtf8);
  writeBanner(writer);
  konvertLoop(reader, writer, finish);
  // exit rather than return: the same for a native program, and the web page learns the status
  // only from an exit made after the program has waited for input.
  std::exit(finish(ExitStatus::Finished));
}
