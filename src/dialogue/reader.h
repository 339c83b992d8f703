#pragma once

#include <cstddef>
#include <string>

#include "bytes/source.h"
#include "numbers/decimal_value.h"

namespace konverter {

// Reads whitespace-separated words and decimal numbers from a byte source, in the source's own
// buffer. Whitespace is exactly space, \t, \n, \v, \f and \r; NUL and bytes from 0x80 up belong
// to words. Once a read fails, every later read fails at once without touching the source: a run
// never reads past a failure. Asks the source for more only when a read needs it.
class Reader {
 public:
  explicit Reader(Source& in) : in_(in) {}

  // Skips whitespace and reads the number there, as DecimalScan finds it, and its exact value
  // (numbers/decimal_value.h). Fails, leaving `x` unchanged, at end of input, when no number
  // starts here, or when the value is out of range for a double: overflow, or a nonzero value
  // that rounds to zero. The character after the number stays in the source.
  bool readNumber(double& x);

  // Skips whitespace and reads up to the next whitespace or end of input. Fails, leaving `w`
  // unchanged, when only whitespace remains.
  bool readWord(std::string& w);

 private:
  std::size_t unread() const { return static_cast<std::size_t>(in_.end - in_.next); }
  bool skipWhitespace();
  // readNumber and readWord where the buffer does not hold all that they read, or after a
  // failure: apart from the usual read, which then stays short. Each skips the whitespace again,
  // and the number goes on from where the usual read's scan stopped.
  bool readNumberRefilling(double& x);
  bool readWordRefilling(std::string& w);
  bool fail() {
    failed_ = true;
    return false;
  }

  Source& in_;
  bool failed_ = false;
  // The scan of the number being read.
  DecimalScan number_;
};

}  // namespace konverter
