#include "dialogue/writer.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <version>

#include "console/terminal.h"

namespace konverter {

namespace {

// Room for every digit of the largest double in fixed notation (309 digits and two decimals).
constexpr int kNumberRoom = 400;

// The text of x in [first, first + kNumberRoom) with '.' as the point: fixed notation with
// `decimals` decimals, or general notation with six significant digits. Returns its end.
#if defined(__cpp_lib_to_chars)
char* fixedChars(char* first, double x, int decimals) {
  return std::to_chars(first, first + kNumberRoom, x, std::chars_format::fixed, decimals).ptr;
}
char* generalChars(char* first, double x) {
  return std::to_chars(first, first + kNumberRoom, x, std::chars_format::general, 6).ptr;
}
#else
// A C++ library without floating-point to_chars (libc++ 13, in the web build): the C library's
// printf writes the same exact digits, halfway cases to even on the binary value, in glibc and
// musl, and the program never leaves the "C" locale's numbers.
char* fixedChars(char* first, double x, int decimals) {
  return first + std::snprintf(first, kNumberRoom, "%.*f", decimals, x);
}
char* generalChars(char* first, double x) {
  return first + std::snprintf(first, kNumberRoom, "%.6g", x);
}
#endif

// The decimal digits of |x| * 2^k, exactly, for an integral x and 0 <= k <= 43.
std::string scaledDigits(double x, int k) {
  char buf[kNumberRoom];
  std::string digits(buf, fixedChars(buf, std::fabs(x), 0));
  // One pass of long multiplication by 2^k: each step stays below 11 * 2^43.
  std::uint64_t carry = 0;
  for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
    const std::uint64_t v = (static_cast<std::uint64_t>(*d - '0') << k) + carry;
    *d = static_cast<char>('0' + v % 10);
    carry = v / 10;
  }
  for (; carry != 0; carry /= 10)
    digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
  return digits;
}

// The general notation of an integer of more than six digits, as %g writes it: six significant
// digits without trailing zeros and a two-or-more-digit exponent.
std::string generalOfDigits(const std::string& digits) {
  std::string lead = digits.substr(0, 6);
  int exponent = static_cast<int>(digits.size()) - 1;
  // Round half up: an exact tie would need the product to be a multiple of 5^(size - 6), which a
  // double times a power of two past the double range never is.
  if (digits[6] >= '5') {
    int i = 5;
    for (; i >= 0 && lead[i] == '9'; --i) lead[i] = '0';
    if (i >= 0) {
      ++lead[i];
    } else {
      lead = "100000";
      ++exponent;
    }
  }
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on chains of string operator+.
  std::string out(1, lead[0]);
  const std::size_t last = lead.find_last_not_of('0');
  if (last > 0) out.append(".").append(lead, 1, last);
  out.append(exponent < 10 ? "e+0" : "e+").append(std::to_string(exponent));
  return out;
}

}  // namespace

void Writer::putUtf8(std::string_view s) {
  // Latin-1 to UTF-8: a byte from 0x80 up becomes two.
  for (std::size_t ascii = 0; !s.empty(); s.remove_prefix(ascii + 1)) {
    ascii = 0;
    while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80) ++ascii;
    put(s.substr(0, ascii));
    if (ascii == s.size()) return;
    const auto c = static_cast<unsigned char>(s[ascii]);
    const char utf8[2] = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    put(std::string_view(utf8, 2));
  }
}

void Writer::putTyped(std::string_view s) { put(typedToUtf8(s)); }

void Writer::number(double x) {
  char buf[kNumberRoom];
  const char* end = fixed_ ? fixedChars(buf, x, 2) : generalChars(buf, x);
  put(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

void Writer::product(double x, double factor) {
  // The exact product overflows just when |x| > DBL_MAX / factor, a division by a power of two
  // that is itself exact (or infinite, for factors below 1). Comparing, rather than testing the
  // product for infinity, also holds where the FPU keeps a product in a wider format (x87).
  if (!(std::fabs(x) > DBL_MAX / factor)) {
    number(x * factor);  // exact, unless it fell below the normal range
    return;
  }
  // Past the double range: |x| >= 2^(1024 - 43) is an integer, so its exact digits times 2^k give
  // every digit of the product.
  const std::string digits = scaledDigits(x, std::ilogb(factor));
  put(std::signbit(x) ? "-" : "");
  put(fixed_ ? digits + ".00" : generalOfDigits(digits));
}

}  // namespace konverter
