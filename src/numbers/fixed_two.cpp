#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <version>

#include "numbers/digit_pairs.h"
#include "numbers/number_text.h"

namespace konverter {

namespace {

#if defined(__cpp_lib_to_chars) && !defined(__GLIBC__)

// The C++ library's fixed notation with two decimals, for every double.
char* libraryFixedTwo(char* first, double x) {
  return std::to_chars(first, first + kNumberRoom, x, std::chars_format::fixed, 2).ptr;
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

#endif

// (Not in the web build, where the page carries every byte of the program.)
#if defined(__SIZEOF_INT128__) && !defined(__EMSCRIPTEN__)

__extension__ using Uint128 = unsigned __int128;

// fixedTwo's text for a double that is an integer below 2^126 (so beyond fixedTwoExact's range,
// a product in a large unit's bits, say): its digits in two halves, below and above 10^19, that
// 64-bit arithmetic writes, and ".00". Returns nullptr for any other double.
char* fixedTwoWhole(char* first, double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  const int q = static_cast<int>(bits >> 52 & 0x7FF) - 1075;
  if (q < 0 || q > 73) return nullptr;
  constexpr std::uint64_t kTen19 = 10000000000000000000ULL;
  const auto whole = static_cast<Uint128>(m) << q;
  char text[64];
  char* const end = text + sizeof text;
  char* at = end - 3;
  at[0] = '.';
  at[1] = '0';
  at[2] = '0';
  const auto high = static_cast<std::uint64_t>(whole / kTen19);
  at = digitsBefore(at, static_cast<std::uint64_t>(whole % kTen19), high != 0 ? 19 : 1);
  if (high != 0) at = digitsBefore(at, high);
  if (bits >> 63 != 0) *--at = '-';
  std::memcpy(first, at, static_cast<std::size_t>(end - at));
  return first + (end - at);
}

#else

char* fixedTwoWhole(char*, double) { return nullptr; }

#endif

// The values past fixedTwoExact's range, apart: inlined, their frame would cost every call.
[[gnu::noinline]] char* fixedTwoLarge(char* first, double x) {
  if (char* end = fixedTwoWhole(first, x)) return end;
  return libraryFixedTwo(first, x);
}

}  // namespace

char* fixedTwo(char* first, double x) {
  if (char* end = fixedTwoExact(first, x)) return end;
  return fixedTwoLarge(first, x);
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
  // The digits go from the last, two at a time, into a buffer that ends 24 bytes before the end
  // of `text`, and are then copied 24 bytes at once: a fixed-size copy needs no length.
  char text[2 * kFixedTwoExactRoom];
  char* const end = text + kFixedTwoExactRoom;
  char* at = end;
  const auto pair = [&at](std::uint64_t twoDigits) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * twoDigits, 2);
  };
  pair(hundredths % 100);
  *--at = '.';
  std::uint64_t whole = hundredths / 100;
  for (; whole >= 100; whole /= 100) pair(whole % 100);
  if (whole >= 10) {
    pair(whole);
  } else {
    *--at = static_cast<char>('0' + whole);
  }
  // The sign bit decides the sign, so a value that rounds to zero keeps it (-0.00).
  if (bits >> 63 != 0) *--at = '-';
  std::memcpy(first, at, kFixedTwoExactRoom);
  return first + (end - at);
}

}  // namespace konverter
