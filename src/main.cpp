// The process: standard input and output made into the run's source and sink, and the exit status
// the run gives.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "console/fd_sink.h"
#include "console/fd_source.h"
#include "console/terminal.h"
#include "run/run.h"

using namespace konverter;

// --help and --version as the first argument are answered, for a person to read; every other
// argument is ignored.
int main(int argc, char* argv[]) {
  const OutputKind kind = outputKind();
  // Standard output, as the dialogue's bytes go to it (an option's answer asks what it is for a
  // person). Fully buffered: written when full, and whenever standard input would wait (FdSource
  // drains it first).
  static FdSink out(1, kind.console);
  // Memory running out, wherever it does, ends the process as a failed write does: what was
  // written drained, the reason on standard error, status 2; no abort. A drain that runs out of
  // memory in its turn (a console's write converts its text) ends without it.
  std::set_new_handler([] {
    std::set_new_handler([] { std::exit(memoryExhaustedStatus(nullptr, stderr)); });
    std::exit(memoryExhaustedStatus(&out, stderr));
  });
  if (argc > 1) {
    if (const auto status = runOption(argv[1], out, outputKind(Audience::Person).form, stderr))
      return *status;
  }
  static FdSource in(0, out);
  // exit rather than return: the same for a native program, and the web page learns the status
  // only from an exit made after the program has waited for input.
  std::exit(runDialogue({in, out, kind.form, typedToUtf8, stderr, ownsWindow()},
                        [](int status) { std::exit(status); }));
}
