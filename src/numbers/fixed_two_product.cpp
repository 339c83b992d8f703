#include <cmath>
#include <cstdint>
#include <cstring>

#include "numbers/number_text.h"

namespace konverter {

namespace {

// One step of the long multiplication below, a digit times 2^k plus the carry, stays below 10 *
// 2^k.
static_assert(kMaxProductLog2 < 64 && (std::uint64_t{1} << kMaxProductLog2) <= UINT64_MAX / 10,
              "scaledDigits needs 10 * 2^k to fit in 64 bits");

// Writes the decimal digits of |x| * 2^k, exactly, for an integral x and 0 <= k <=
// kMaxProductLog2, and returns their end. Needs kNumberRoom.
char* scaledDigits(char* first, double x, int k) {
  // The two decimals of an integer are ".00". The digits go to the end of the room, so that the
  // carry's digits can go before them.
  char buf[kNumberRoom];
  const std::size_t n = static_cast<std::size_t>(fixedTwo(buf, std::fabs(x)) - 3 - buf);
  char* const end = buf + sizeof buf;
  char* at = end - n;
  std::memmove(at, buf, n);
  // One pass of long multiplication by 2^k.
  std::uint64_t carry = 0;
  for (char* d = end; d != at;) {
    --d;
    const std::uint64_t v = (static_cast<std::uint64_t>(*d - '0') << k) + carry;
    *d = static_cast<char>('0' + v % 10);
    carry = v / 10;
  }
  for (; carry != 0; carry /= 10) *--at = static_cast<char>('0' + carry % 10);
  std::memcpy(first, at, static_cast<std::size_t>(end - at));
  return first + (end - at);
}

}  // namespace

char* fixedTwoProduct(char* first, double x, double factor) {
  // The exact product overflows just when |x| >= 2^(1024 - k): when the exponents of x and of the
  // factor 2^k add up to 1024 or more. Their bits tell, in integers, so a wider floating-point
  // format (x87), which may keep a product past the double's range, changes nothing.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  std::uint64_t factorBits = 0;
  std::memcpy(&factorBits, &factor, sizeof factorBits);
  const int k = static_cast<int>(factorBits >> 52 & 0x7FF) - 1023;
  if (static_cast<int>(bits >> 52 & 0x7FF) - 1023 + k < 1024) {
    // Exact, unless it fell below the normal range.
    if (char* end = fixedTwoExact(first, x * factor)) return end;
    return fixedTwo(first, x * factor);
  }
  // Past the double range: |x| >= 2^(1024 - kMaxProductLog2) is an integer, so its exact digits
  // times 2^k give every digit of the product.
  if (std::signbit(x)) *first++ = '-';
  char* const end = scaledDigits(first, x, k);
  end[0] = '.';
  end[1] = '0';
  end[2] = '0';
  return end + 3;
}

}  // namespace konverter
