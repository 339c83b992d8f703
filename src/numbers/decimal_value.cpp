#include "numbers/decimal_value.h"

#include <cfloat>
#include <cstdint>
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

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where doubles are evaluated as doubles, m / 10^k for integers m <= 2^53 and k <= 22 is exact: two
// exact doubles and one correctly rounded division.
constexpr bool kExactDivision = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

}  // namespace

std::size_t scanDecimal(const char* const first, const char* const end, double& value,
                        bool& exact) {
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

#if KONVERTER_FROM_CHARS

bool decimalValue(const char* first, const char* last, double& x) {
  // from_chars takes no leading '+'.
  if (*first == '+') ++first;
  return std::from_chars(first, last, x).ec == std::errc();
}

#else

// Where doubles are evaluated in a wider format (the x87 unit), the C++ library's from_chars
// rounds some values twice, and some C++ libraries (libc++ 13, in the web build) have none for
// floating point; the C library's strtod is exact in glibc and musl. The "C" locale keeps '.'
// the point.
// strtod reads a string of its own: it must see neither what follows the number (0x10 is 0 and
// "x10") nor the rest of the buffer.
bool decimalValue(const char* first, const char* last, double& x) {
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

}  // namespace konverter
