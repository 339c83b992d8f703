#include "dialogue/number_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <version>

namespace konverter {

namespace {

#if defined(__cpp_lib_to_chars) && !defined(__GLIBC__)

// The C++ library's fixed notation with two decimals, for every double.
char* libraryFixedTwo(char* first, double x) {
  return std::to_chars(first, first + kNumberRoom, x, std::chars_format::fixed, 2).ptr;
}

char* libraryGeneralSix(char* first, double x) {
  return std::to_chars(first, first + kNumberRoom, x, std::chars_format::general, 6).ptr;
}

#else

// The C library's printf writes the same exact digits, halfway values to even on the binary
// value, in glibc and musl, and the program never leaves the "C" locale's numbers. Where the C
// library is glibc, its printf is in every program already (its own messages use it), while the
// C++ library's floating-point to_chars would bring tables for every floating type (170 KB);
// some C++ libraries (libc++ 13, in the web build) have no floating-point to_chars at all.
char* libraryFixedTwo(char* first, double x) {
  return first + std::snprintf(first, kNumberRoom, "%.2f", x);
}

char* libraryGeneralSix(char* first, double x) {
  return first + std::snprintf(first, kNumberRoom, "%.6g", x);
}

#endif

}  // namespace

char* fixedTwo(char* first, double x) {
  if (char* end = fixedTwoExact(first, x)) return end;
  return libraryFixedTwo(first, x);
}

char* fixedTwoExact(char* first, double x) {
  // A finite normal double is m * 2^q with an integer m < 2^53 (the stored fraction with its
  // leading 1) and q = biased exponent - 1075, so 100 |x| = 25m * 2^(q + 2) with 25m < 2^58. For a
  // shift s = q + 2 >= 0 that is the integer 25m << s, which fits in 64 bits just when
  // 25m <= (2^64 - 1) >> s. For s < 0 it is 25m / 2^-s: the quotient is a shift, and the
  // remainder against half of 2^-s decides the rounding, half to even; from -s = 59 on, 25m < 2^58
  // is below that half and the quotient 0 stays. A subnormal double is read as if it were
  // normal: that value too is far below half a hundredth and rounds to the same 0. Infinities
  // and NaNs have the largest exponent and fail the range check. Only integers are computed, so
  // a wider floating-point format (x87) changes nothing.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);  // std::bit_cast, which libc++ 13 (the web build) lacks
  const std::uint64_t m25 = 25 * ((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52);
  const int shift = static_cast<int>(bits >> 52 & 0x7FF) - 1075 + 2;
  std::uint64_t hundredths = 0;
  if (shift >= 0) {
    if (shift >= 64 || m25 > std::numeric_limits<std::uint64_t>::max() >> shift) return nullptr;
    hundredths = m25 << shift;
  } else if (shift > -64) {
    const int right = -shift;
    hundredths = m25 >> right;
    const std::uint64_t rest = m25 & ((std::uint64_t{1} << right) - 1);
    const std::uint64_t half = std::uint64_t{1} << (right - 1);
    if (rest > half || (rest == half && (hundredths & 1) != 0)) ++hundredths;
  }
  // The sign bit decides the sign, so a value that rounds to zero keeps it (-0.00).
  if (bits >> 63 != 0) *first++ = '-';
  first = std::to_chars(first, first + 20, hundredths / 100).ptr;
  const auto cents = static_cast<unsigned>(hundredths % 100);
  first[0] = '.';
  first[1] = static_cast<char>('0' + cents / 10);
  first[2] = static_cast<char>('0' + cents % 10);
  return first + 3;
}

char* generalSix(char* first, double x) { return libraryGeneralSix(first, x); }

}  // namespace konverter
