#include "dialogue/cycle.h"
#include "dialogue/konvert_loop.h"

// Command-line arguments are ignored.
int main() {
  konverter::writeBanner(konverter::standardOutput());
  konverter::konvertLoop();
  return 0;
}
