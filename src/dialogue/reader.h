#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace konverter {

// Reads whitespace-separated words and decimal numbers from a byte stream. Whitespace is exactly
// space, \t, \n, \v, \f and \r; NUL and bytes from 0x80 up belong to words. Once a read fails,
// every later read fails at once without touching the stream: a run never reads past a failure.
// Takes from the stream what it already holds (in_avail()) and waits for more only when a read
// needs it, so a stream that flushes prompts before it waits still does so at the same moments.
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
  static constexpr int kEnd = std::streambuf::traits_type::eof();

  // The byte `ahead` places after the next unread one, or kEnd when the input ends before it.
  // The bytes up to it stay in the buffer, contiguous, until the next peek.
  int peek(std::size_t ahead = 0) {
    return ahead < unread() ? static_cast<unsigned char>(buf_[next_ + ahead]) : fill(ahead);
  }
  std::size_t unread() const { return end_ - next_; }
  int fill(std::size_t ahead);
  bool skipWhitespace();
  bool fail() {
    failed_ = true;
    return false;
  }

  std::streambuf& in_;
  bool failed_ = false;
  // Bytes taken from the stream and not yet read: [next_, end_) of buf_, which grows only for a
  // number longer than itself.
  std::string buf_ = std::string(4096, '\0');
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

}  // namespace konverter
