#pragma once

#include <cstddef>
#include <string>

#include "bytes/source.h"

namespace konverter {

// Reads whitespace-separated words and decimal numbers from a byte source, in the source's own
// buffer. Whitespace is exactly space, \t, \n, \v, \f and \r; NUL and bytes from 0x80 up belong
// to words. Once a read fails, every later read fails at once without touching the source: a run
// never reads past a failure. Asks the source for more only when a read needs it.
class Reader {
 public:
  explicit Reader(Source& in) : in_(in) {}

  // Skips whitespace and reads the longest prefix of the form
  //   [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits]
  // (an exponent letter not followed by digits is left unread), and its exact value (see
  // numbers/decimal_value.h). Fails, leaving `x` unchanged, at end of input, when no such prefix
  // starts here, or when the value is out of range for a double: overflow, or a nonzero value
  // that rounds to zero. The character after the number stays in the source.
  bool readNumber(double& x);

  // Skips whitespace and reads up to the next whitespace or end of input. Fails, leaving `w`
  // unchanged, when only whitespace remains.
  bool readWord(std::string& w);

  bool failed() const { return failed_; }

 private:
  static constexpr int kEnd = -1;

  // The byte `ahead` places after the next unread one, or kEnd when the input ends before it.
  // The bytes up to it stay in the source's buffer, together, until the next peek.
  int peek(std::size_t ahead = 0) {
    return ahead < unread() || in_.fill(ahead) ? static_cast<unsigned char>(in_.next[ahead]) : kEnd;
  }
  std::size_t unread() const { return static_cast<std::size_t>(in_.end - in_.next); }
  // readNumber and readWord where the buffer does not hold all of what they read, or after a
  // failure: apart from the usual read, which then stays short.
  bool readNumberRefilling(double& x);
  bool readWordRefilling(std::string& w);
  // Sets x to the value of the number text [first, last), or fails.
  bool readValue(const char* first, const char* last, double& x);
  bool skipWhitespace();
  // The length of the number at the front of the input, or 0 when none starts there, reading
  // more as it needs: for a number that scanDecimal() cannot take from the buffer as it is.
  std::size_t numberLength();
  bool fail() {
    failed_ = true;
    return false;
  }

  Source& in_;
  bool failed_ = false;
};

}  // namespace konverter
