#include "dialogue/reader.h"

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string_view>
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

// Space, \t, \n, \v, \f and \r, looked up by the byte.
constexpr auto kSpaces = [] {
  std::array<bool, 256> spaces{};
  for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) spaces[c] = true;
  return spaces;
}();

bool isSpace(unsigned char c) { return kSpaces[c]; }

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

// Where doubles are evaluated as doubles, m / 10^k for integers m <= 2^53 and k <= 22 is exact: two
// exact doubles and one correctly rounded division.
constexpr bool kExactDivision = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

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
  double value = 0;
  bool exact = false;
  std::size_t n = scanBufferedNumber(value, exact);
  if (n == 0) n = numberLength();
  if (n == 0) return fail();

  // parseDecimal takes no leading '+'.
  const char* first = in_.next;
  const char* last = first + n;
  in_.next = last;
  if (*first == '+') ++first;
  if (!exact && !parseDecimal(first, last, value)) return fail();
  x = value;
  return true;
}

std::size_t Reader::scanBufferedNumber(double& value, bool& exact) const {
  const char* const first = in_.next;
  const char* const end = in_.end;
  const char* p = first;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  // The digits as one integer, the point left out; past 19 digits it wraps, and is not used.
  std::uint64_t m = 0;
  const char* const integer = p;
  for (; p < end && isDigit(*p); ++p) m = 10 * m + static_cast<unsigned>(*p - '0');
  std::ptrdiff_t digits = p - integer;
  std::ptrdiff_t decimals = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    for (; p < end && isDigit(*p); ++p) m = 10 * m + static_cast<unsigned>(*p - '0');
    decimals = p - fraction;
    digits += decimals;
  }
  if (digits == 0 || p == end || *p == 'e' || *p == 'E') return 0;
  exact = kExactDivision && digits <= 19 && m <= std::uint64_t{1} << 53;
  if (exact) {
    const double v = static_cast<double>(m) / kPowersOfTen[decimals];
    value = negative ? -v : v;
  }
  return static_cast<std::size_t>(p - first);
}

std::size_t Reader::numberLength() {
  // The number's length so far; its bytes stay unread in the buffer until it is complete.
  std::size_t n = 0;
  const auto digitsFrom = [&](std::size_t from) {
    for (n = from; isDigit(peek(n));) ++n;
    return n > from;
  };
  bool digits = digitsFrom(peek() == '+' || peek() == '-' ? 1 : 0);
  if (peek(n) == '.') digits = digitsFrom(n + 1) || digits;
  if (!digits) return 0;
  // An exponent only when digits follow the letter (and its sign); otherwise "e" or "e+" stays
  // for the next read.
  if (peek(n) == 'e' || peek(n) == 'E') {
    const std::size_t letters = peek(n + 1) == '+' || peek(n + 1) == '-' ? 2 : 1;
    if (isDigit(peek(n + letters))) digitsFrom(n + letters);
  }
  return n;
}

bool Reader::readWord(std::string& w) {
  if (failed_ || !skipWhitespace()) return fail();
  // Taken a run at a time: a word of any length needs no room in the buffer.
  const auto run = [this] {
    const char* end = in_.next;
    while (end < in_.end && !isSpace(static_cast<unsigned char>(*end))) ++end;
    const char* begin = in_.next;
    in_.next = end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
  };
  w.assign(run());
  while (in_.next == in_.end && peek() != kEnd) w.append(run());
  return true;
}

}  // namespace konverter
