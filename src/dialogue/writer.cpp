#include "dialogue/writer.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "dialogue/number_text.h"
#include "units/unit_table.h"

namespace konverter {

namespace {

// One step of the long multiplication below, a digit times 2^k plus the carry, stays below 10 *
// 2^k.
static_assert(kMaxFactorLog2 <= 60, "scaledDigits needs 10 * 2^k to fit in 64 bits");

// The decimal digits of |x| * 2^k, exactly, for an integral x and 0 <= k <= kMaxFactorLog2.
std::string scaledDigits(double x, int k) {
  char buf[kNumberRoom];
  // The two decimals of an integer are ".00".
  std::string digits(buf, fixedTwo(buf, std::fabs(x)) - 3);
  // One pass of long multiplication by 2^k.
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

void Writer::number(double x) {
  if (!fixed_) {
    putGeneral(x);
    return;
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  if (lastSize_ == 0 || bits != lastBits_) {
    const char* const end = fixedTwoExact(last_, x);
    if (end == nullptr) {
      lastSize_ = 0;
      putFixed(x);
      return;
    }
    lastBits_ = bits;
    lastSize_ = static_cast<std::size_t>(end - last_);
  }
  // All of last_ at once where the buffer has room, a copy of a fixed size; only the text counts.
  if (out_.end - out_.next >= static_cast<std::ptrdiff_t>(sizeof last_)) {
    std::memcpy(out_.next, last_, sizeof last_);
    out_.next += lastSize_;
  } else {
    put(std::string_view(last_, lastSize_));
  }
}

void Writer::putFixed(double x) { putNumber(fixedTwo, x); }

void Writer::putGeneral(double x) { putNumber(generalSix, x); }

void Writer::putNumber(char* (*write)(char*, double), double x) {
  if (out_.end - out_.next >= static_cast<std::ptrdiff_t>(kNumberRoom)) {
    out_.next = write(out_.next, x);
  } else {
    char buf[kNumberRoom];
    put(std::string_view(buf, static_cast<std::size_t>(write(buf, x) - buf)));
  }
}

void Writer::product(double x, double factor) {
  // The exact product overflows just when |x| > DBL_MAX / factor, a division by a power of two
  // that is itself exact (or infinite, for factors below 1). Comparing, rather than testing the
  // product for infinity, also holds where the FPU keeps a product in a wider format (x87).
  if (!(std::fabs(x) > DBL_MAX / factor)) {
    putFixed(x * factor);  // exact, unless it fell below the normal range
    return;
  }
  // Past the double range: |x| >= 2^(1024 - kMaxFactorLog2) is an integer, so its exact digits
  // times 2^k give every digit of the product.
  const std::string digits = scaledDigits(x, std::ilogb(factor));
  put(std::signbit(x) ? "-" : "");
  put(digits);
  put(".00");
}

}  // namespace konverter
