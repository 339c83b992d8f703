#include "dialogue/reader.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <version>

// The C++ library's from_chars, where it has the floating-point kind and doubles are evaluated as
// doubles; otherwise the C library's strtod.
#if defined(__cpp_lib_to_chars) && (FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1)
#define KONVERTER_FROM_CHARS 1
#include <charconv>
#else
#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <string>
#endif

namespace konverter {

namespace {

// Space, \t, \n, \v, \f and \r, as bits of one mask.
bool isSpace(int c) {
  constexpr std::uint64_t kSpaces =
      1ULL << ' ' | 1ULL << '\t' | 1ULL << '\n' | 1ULL << '\v' | 1ULL << '\f' | 1ULL << '\r';
  return c >= 0 && c <= ' ' && (kSpaces >> c & 1) != 0;
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

#if KONVERTER_FROM_CHARS

// Reads the plain decimal text [first, last) into x exactly, with '.' as the point whatever the
// locale. Fails when the value is out of the double's range: overflow, or too small to be
// anything but 0.
bool parseDecimal(const char* first, const char* last, double& x) {
  return std::from_chars(first, last, x).ec == std::errc();
}

#else

// Where doubles are evaluated in a wider format (the x87 unit), the C++ library's from_chars
// rounds some values twice, and some C++ libraries (libc++ 13, in the web build) have none for
// floating point; the C library's strtod is exact in glibc and musl. The "C" locale keeps '.'
// the point.
// strtod reads a string of its own: it must see neither what follows the number (0x10 is 0 and
// "x10") nor the rest of the buffer.
bool parseDecimal(const char* first, const char* last, double& x) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string text(first, last);
  errno = 0;
  const double value = strtod_l(text.c_str(), nullptr, c);
  // ERANGE also marks an exact subnormal, which is a value like any other.
  if (errno == ERANGE && (value == 0 || std::isinf(value))) return false;
  x = value;
  return true;
}

#endif

}  // namespace

bool Reader::skipWhitespace() {
  for (;;) {
    const char* at = in_.next;
    while (at < in_.end && isSpace(static_cast<unsigned char>(*at))) ++at;
    in_.next = at;
    if (at < in_.end) return true;
    if (!in_.fill(0)) return false;
  }
}

bool Reader::readNumber(double& x) {
  if (failed_ || !skipWhitespace()) return fail();
  // The number's length so far; its bytes stay unread in the buffer until it is complete.
  std::size_t n = 0;
  const auto digitsFrom = [&](std::size_t from) {
    for (n = from; isDigit(peek(n));) ++n;
    return n > from;
  };
  bool digits = digitsFrom(peek() == '+' || peek() == '-' ? 1 : 0);
  if (peek(n) == '.') digits = digitsFrom(n + 1) || digits;
  if (!digits) return fail();
  // An exponent only when digits follow the letter (and its sign); otherwise "e" or "e+" stays
  // for the next read.
  if (peek(n) == 'e' || peek(n) == 'E') {
    const std::size_t letters = peek(n + 1) == '+' || peek(n + 1) == '-' ? 2 : 1;
    if (isDigit(peek(n + letters))) digitsFrom(n + letters);
  }

  // parseDecimal takes no leading '+'.
  const char* first = in_.next;
  const char* last = first + n;
  in_.next = last;
  if (*first == '+') ++first;
  double value = 0;
  if (!parseDecimal(first, last, value)) return fail();
  x = value;
  return true;
}

bool Reader::readWord(std::string& w) {
  if (failed_ || !skipWhitespace()) return fail();
  w.clear();
  // Appended a run at a time: a word of any length needs no room in the buffer.
  do {
    const char* run = in_.next;
    while (run < in_.end && !isSpace(static_cast<unsigned char>(*run))) ++run;
    w.append(in_.next, run);
    in_.next = run;
  } while (in_.next == in_.end && peek() != kEnd);
  return true;
}

}  // namespace konverter
