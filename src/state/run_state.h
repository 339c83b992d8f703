#pragma once

#include <string>

namespace konverter {

// What one run of the dialogue remembers. Fields change only by a successful read (or, for
// konvert, a recognised unit pair) and are never cleared between cycles.
struct RunState {
  double arv = 0.0;      // the quantity
  double konvert = 0.0;  // target units per source unit
  std::string laiend;    // source unit as typed
  std::string tolaiend;  // target unit as typed
  std::string lopp;      // answer to "convert something else?"
};

}  // namespace konverter
