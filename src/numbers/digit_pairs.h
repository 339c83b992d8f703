#pragma once

#include <cstdint>
#include <cstring>

namespace konverter {

// "00" to "99", each two-digit number's text at twice its value.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of v so that they end at `end`, at least `width` of them (leading
// zeros), and returns where they begin.
inline char* digitsBefore(char* end, std::uint64_t v, int width = 1) {
  char* at = end;
  for (; v >= 100 || end - at + 2 < width; v /= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (v % 100), 2);
  }
  if (v >= 10 || end - at + 2 == width) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * v, 2);
  } else {
    *--at = static_cast<char>('0' + v);
  }
  return at;
}

}  // namespace konverter
