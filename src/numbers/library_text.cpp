// The texts of numbers that come from a library, and which library: decided here once.
#include "numbers/library_text.h"

#include <charconv>
#include <cstdio>
#include <version>

#include "numbers/number_text.h"

namespace konverter {

#if defined(__cpp_lib_to_chars) && !defined(__GLIBC__)

// The C++ library's to_chars: exact, and the same bytes under every locale.
char* libraryFixedTwo(char* first, double x) {
  return std::to_chars(first, first + kNumberRoom, x, std::chars_format::fixed, 2).ptr;
}

char* generalSix(char* first, double x) {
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

char* generalSix(char* first, double x) {
  return first + std::snprintf(first, kNumberRoom, "%.6g", x);
}

#endif

}  // namespace konverter
