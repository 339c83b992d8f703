#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numbers/eight_bytes.h"
#include "numbers/library_text.h"
#include "numbers/number_text.h"
#include "numbers/platform.h"

namespace konverter {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void putPair(char* at, std::uint64_t twoDigits) { std::memcpy(at, kDigitPairs + 2 * twoDigits, 2); }

// A double's sign bit (1 for negative) and its magnitude as m * 2^q: for a finite normal double an
// integer m < 2^53 (the stored fraction with its leading 1) and q = biased exponent - 1075. A
// subnormal double reads as if it were normal, infinities and NaNs have the largest q.
struct BinaryParts {
  std::uint64_t negative;
  std::uint64_t m;
  int q;
};

BinaryParts binaryParts(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);  // std::bit_cast, which libc++ 13 (the web build) lacks
  return {bits >> 63, (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52,
          static_cast<int>(bits >> 52 & 0x7FF) - 1075};
}

// Writes '-' at `at` for a negative sign bit and returns where the digits go: the sign bit alone
// decides, so that a value that rounds to zero keeps its sign (-0.00).
char* signAt(char* at, std::uint64_t negative) {
  *at = '-';
  return at + negative;
}

// Writes ".00", the decimals of an integer, at `at` and returns its end.
char* noDecimals(char* at) {
  at[0] = '.';
  at[1] = '0';
  at[2] = '0';
  return at + 3;
}

constexpr std::uint64_t kTen8 = 100000000;

// Writes the eight digits of v < 10^8 at `first`, leading zeros included.
void eightDigits(char* first, std::uint64_t v) {
  storeEight(first, eightDigitValues(v) + '0' * kEachByte);
}

// Writes the digits of v < 10^8, without leading zeros (0 as one digit), at `first`, and returns
// their end: eight bytes, of which the leading zeros' count, from the digits' bits, tells how
// many are the text, with no branch on v's size. (The bit set in the last byte keeps at least one
// digit, 0's, and spares countr_zero the test for no bit at all, a branch on whether v is 0.)
char* leadingDigits(char* first, std::uint64_t v) {
  const std::uint64_t digits = eightDigitValues(v);
  const int zeros = std::countr_zero(digits | std::uint64_t{1} << 56) / 8;
  storeEight(first, (digits + '0' * kEachByte) >> (8 * zeros));
  return first + 8 - zeros;
}

// Writes the digits of v, without leading zeros, at `first`, and returns their end: up to eight,
// then blocks of eight. Fast path: eight digits at once, against one a division, save 15-28% of a
// cycle of every kind. (A call of its own: inlined into fixedTwo, it cost 2% of a cycle.)
[[gnu::noinline]] char* wholeDigits(char* first, std::uint64_t v) {
  if (v < kTen8) return leadingDigits(first, v);
  const std::uint64_t high = v / kTen8;  // below 2^64 / 10^8 < 10^12
  char* at = first;
  if (high < kTen8) {
    at = leadingDigits(at, high);
  } else {
    at = leadingDigits(at, high / kTen8);
    eightDigits(at, high % kTen8);
    at += 8;
  }
  eightDigits(at, v % kTen8);
  return at + 8;
}

#if KONVERTER_UINT128

__extension__ using Uint128 = unsigned __int128;

// Writes the digits of an integer m * 2^q (m < 2^53, 0 <= q <= kLargestShift), without leading
// zeros, and returns their end: below 2^64 in 64-bit arithmetic, and above it in two parts, above
// and below 10^19, that 64-bit arithmetic writes.
char* integerDigits(char* first, std::uint64_t m, int q) {
  if (q <= 11) return wholeDigits(first, m << q);  // m << 11 < 2^64
  constexpr std::uint64_t kTen16 = 10000000000000000;
  constexpr std::uint64_t kTen19 = 10000000000000000000U;
  const auto whole = static_cast<Uint128>(m) << q;
  const auto high = static_cast<std::uint64_t>(whole / kTen19);
  const auto low = static_cast<std::uint64_t>(whole - static_cast<Uint128>(high) * kTen19);
  char* const at = wholeDigits(first, high);  // high >= 2^64 / 10^19 > 1
  // The 19 digits below, leading zeros included: 3, 8 and 8.
  const std::uint64_t top = low / kTen16;
  const std::uint64_t rest = low % kTen16;
  at[0] = static_cast<char>('0' + top / 100);
  putPair(at + 1, top % 100);
  eightDigits(at + 3, rest / kTen8);
  eightDigits(at + 11, rest % kTen8);
  return at + 19;
}

constexpr int kLargestShift = 73;  // below 2^126

#else

char* integerDigits(char* first, std::uint64_t m, int q) { return wholeDigits(first, m << q); }

constexpr int kLargestShift = 11;  // below 2^64

#endif

// fixedTwo's text for a double x with |x| * 100 < 2^64, in integer arithmetic; for any other x it
// writes nothing and returns nullptr. Fast path: with fixedTwoWhole, against the library's text for
// all, it saves 77-85% of a cycle of every kind.
char* fixedTwoExact(char* first, double x) {
  // With |x| = m * 2^q (binaryParts), 100 |x| = 25m * 2^(q + 2) with 25m < 2^58. For a
  // shift s = q + 2 >= 0 that is the integer 25m << s, which fits in 64 bits just when
  // 25m <= (2^64 - 1) >> s. For s < 0 it is 25m / 2^-s: the quotient is a shift, and the
  // remainder against half of 2^-s decides the rounding, half to even; from -s = 59 on, 25m < 2^58
  // is below that half and the quotient 0 stays. A subnormal double is read as if it were
  // normal: that value too is far below half a hundredth and rounds to the same 0. Infinities
  // and NaNs have the largest exponent and fail the range check. Only integers are computed, so
  // a wider floating-point format (x87) changes nothing.
  const BinaryParts b = binaryParts(x);
  const std::uint64_t m25 = 25 * b.m;
  const int shift = b.q + 2;
  std::uint64_t hundredths = 0;
  if (shift >= 0) {
    if (shift >= 64 || m25 > std::numeric_limits<std::uint64_t>::max() >> shift) return nullptr;
    hundredths = m25 << shift;
  } else {
    // Adding just under half rounds up what is above half; adding the quotient's lowest bit as
    // well rounds half up just when the quotient is odd. The sum stays below 2^58 + 2^62. A
    // shift past 63 is taken as 63, which gives the same 0 (25m < 2^58 is below half of 2^63),
    // with no branch on how small the value is.
    const int right = std::min(-shift, 63);
    const std::uint64_t odd = m25 >> right & 1;
    hundredths = (m25 + (std::uint64_t{1} << (right - 1)) - 1 + odd) >> right;
  }
  char* const at = wholeDigits(signAt(first, b.negative), hundredths / 100);
  *at = '.';
  putPair(at + 1, hundredths % 100);
  return at + 3;
}

// fixedTwo's text for a double past fixedTwoExact's range (a product in a large unit's bits,
// say), which is an integer (its q is 5 or more), below 2^64, or below 2^126 where 128-bit
// integers are at hand: its digits and ".00". Returns nullptr for any other double past that
// range. Fast path: it saves 15-74% of a cycle of the six, long and huge quantities (5% of the
// short ones').
char* fixedTwoWhole(char* first, double x) {
  const BinaryParts b = binaryParts(x);
  if (b.q > kLargestShift) return nullptr;
  return noDecimals(integerDigits(signAt(first, b.negative), b.m, b.q));
}

// The values past fixedTwoExact's range, apart: inlined, their frame would cost every call.
[[gnu::noinline]] char* fixedTwoLarge(char* first, double x) {
  if (char* end = fixedTwoWhole(first, x)) return end;
  return libraryFixedTwo(first, x);
}

// One step of the long multiplication below, a digit times 2^k plus the carry, stays below 10 *
// 2^k.
static_assert(kMaxProductLog2 < 64 && (std::uint64_t{1} << kMaxProductLog2) <= UINT64_MAX / 10,
              "scaledDigits needs 10 * 2^k to fit in 64 bits");

// Writes the decimal digits of |x| * 2^k, exactly, for an integral x and 0 <= k <=
// kMaxProductLog2, and returns their end. Needs kNumberRoom.
char* scaledDigits(char* first, double x, int k) {
  // The digits of |x|, fixedTwo's text without its ".00", times 2^k in one pass of long
  // multiplication, in place; the carry left over (below 2^k) is the product's first digits.
  char buf[kNumberRoom];
  char* const end = fixedTwo(buf, std::fabs(x)) - 3;
  std::uint64_t carry = 0;
  for (char* d = end; d != buf;) {
    --d;
    const std::uint64_t v = (static_cast<std::uint64_t>(*d - '0') << k) + carry;
    *d = static_cast<char>('0' + v % 10);
    carry = v / 10;
  }
  char* const at = carry != 0 ? wholeDigits(first, carry) : first;
  std::memcpy(at, buf, static_cast<std::size_t>(end - buf));
  return at + (end - buf);
}

}  // namespace

char* fixedTwo(char* first, double x) {
  if (char* end = fixedTwoExact(first, x)) return end;
  return fixedTwoLarge(first, x);
}

char* fixedTwoProduct(char* first, double x, double factor) {
  // The exact product overflows just when |x| >= 2^(1024 - k): when the exponents of x and of the
  // factor 2^k add up to 1024 or more. Their bits tell, in integers, so a wider floating-point
  // format (x87), which may keep a product past the double's range, changes nothing.
  const BinaryParts b = binaryParts(x);
  const int k = binaryParts(factor).q + 52;
  if (b.q + 52 + k < 1024) return fixedTwo(first, x * factor);
  // Past the double's range |x| >= 2^(1024 - kMaxProductLog2) is an integer, so its exact digits
  // times 2^k give every digit of the product.
  return noDecimals(scaledDigits(signAt(first, b.negative), x, k));
}

}  // namespace konverter
