#include <cstdlib>

#include "dialogue/cycle.h"
#include "dialogue/konvert_loop.h"
#include "dialogue/options.h"

// --help and --version as the first argument are answered, for a person to read; every other
// argument is ignored.
int main(int argc, char* argv[]) {
  using namespace konverter;
  if (argc > 1 && writeOption(argv[1], standardOutput(Audience::Person))) {
    return flushStandardOutput();
  }
  writeBanner(standardOutput());
  konvertLoop();
  // exit rather than return: the same for a native program, and the web page learns the status
  // only from an exit made after the program has waited for input.
  std::exit(0);
}
