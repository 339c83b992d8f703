#include <charconv>
#include <cstdio>
#include <version>

#include "numbers/number_text.h"

namespace konverter {

#if defined(__cpp_lib_to_chars) && !defined(__GLIBC__)

char* generalSix(char* first, double x) {
  return std::to_chars(first, first + kNumberRoom, x, std::chars_format::general, 6).ptr;
}

#else

// As fixedTwo's library fallback (fixed_two.cpp): the C library's printf where it is glibc.
char* generalSix(char* first, double x) {
  return first + std::snprintf(first, kNumberRoom, "%.6g", x);
}

#endif

}  // namespace konverter
