#pragma once

#include <streambuf>
#include <string>

namespace konverter {

// Reads whitespace-separated words and decimal numbers from a byte stream. Whitespace is exactly
// space, \t, \n, \v, \f and \r; NUL and bytes from 0x80 up belong to words. Once a read fails,
// every later read fails at once without touching the stream: a run never reads past a failure.
class Reader {
 public:
  explicit Reader(std::streambuf& in) : in_(in) {}

  // Skips whitespace and reads the longest prefix of the form
  //   [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits]
  // (an exponent letter not followed by digits is left unread, as strtod does). Fails, leaving
  // `x` unchanged, at end of input, when no such prefix starts here, or when the value is out of
  // range for a double: overflow, or a nonzero value that rounds to zero. The character after
  // the number stays in the stream.
  bool readNumber(double& x);

  // Skips whitespace and reads up to the next whitespace or end of input. Fails, leaving `w`
  // unchanged, when only whitespace remains.
  bool readWord(std::string& w);

  bool failed() const { return failed_; }

 private:
  int get();
  int peek();
  void unget(char c) { back_[backCount_++] = c; }
  bool skipWhitespace();
  bool fail() {
    failed_ = true;
    return false;
  }
  bool readDigits();

  std::streambuf& in_;
  bool failed_ = false;
  // Lookahead returned to the stream: "e+" read before learning no digit follows.
  char back_[2] = {};
  int backCount_ = 0;
  std::string token_;  // the number's text, reused so that long runs allocate nothing new
};

}  // namespace konverter
