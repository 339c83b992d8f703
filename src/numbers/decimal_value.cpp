#include "numbers/decimal_value.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <version>

#include "numbers/eight_bytes.h"
#include "numbers/platform.h"

// The C++ library's from_chars, where it has the floating-point kind and doubles are evaluated as
// doubles; otherwise the C library's strtod.
#if defined(__cpp_lib_to_chars) && KONVERTER_DOUBLES_AS_DOUBLES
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

constexpr std::uint64_t kPowersOfTenInt[] = {1,      10,      100,      1000,     10000,
                                             100000, 1000000, 10000000, 100000000};

// Reads the digits from `p` on (not past `end`) into m, as m = 10 m + digit each, and gives where
// they end: eight bytes at a time while [p, end) holds eight more, so that a number's length costs
// no branch per digit. (Inlined where it is called: as a call it costs the short numbers of the
// dialogue some 5% of their cycle.) Fast path: the eight at a time save 9-13% of a cycle of the
// long and huge quantities.
template <class Integer>
[[gnu::always_inline]] inline const char* readDigits(const char* p, const char* const end,
                                                     Integer& m) {
  for (; end - p >= 8;) {
    const std::uint64_t eight = loadEight(p);
    const int n = firstMarked(~bytesWithin(eight, '0', '9' + 1) & (0x80 * kEachByte));
    if (n == 0) return p;  // (digitsValue takes at least one digit)
    m = m * kPowersOfTenInt[n] + digitsValue(eight, n);
    p += n;
    if (n < 8) return p;
  }
  for (; p < end && isDigit(*p); ++p) m = 10 * m + static_cast<unsigned>(*p - '0');
  return p;
}

// Where doubles are evaluated as doubles, m / 10^k for integers m <= 2^53 and k <= 22 is exact: two
// exact doubles and one correctly rounded division.
constexpr bool kExactDivision = KONVERTER_DOUBLES_AS_DOUBLES;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

#if KONVERTER_UINT128

__extension__ using Uint128 = unsigned __int128;

// The most decimals the quotient below takes: 5^27 < 2^63.
constexpr int kMostWideDecimals = 27;

constexpr auto kPowersOfFive = [] {
  std::array<std::uint64_t, kMostWideDecimals + 1> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = 5 * powers[k - 1];
  return powers;
}();

// m / 10^k, the nearest double (halfway to even), for 0 < m < 2^128 and k <= 27, in integer
// arithmetic. As 10^k = 5^k * 2^k, the value is the integer quotient q = n / 5^k of n = m * 2^s,
// m shifted up until its top bit is bit 127, times 2^-(s + k). q has 65 to 128 bits (5^27 <
// 2^63); the conversion of its top 64 bits to a double keeps 53 and rounds once, where a 1 in the
// lowest of those 64 bits, for any nonzero bit below them or a remainder, keeps a value just
// above halfway from passing for halfway. The power of two is exact.
[[gnu::noinline]] double quotientValue(Uint128 m, int k) {
  const std::uint64_t five = kPowersOfFive[static_cast<std::size_t>(k)];
  const auto mHigh = static_cast<std::uint64_t>(m >> 64);
  const int s =
      mHigh != 0 ? std::countl_zero(mHigh) : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
  const Uint128 n = m << s;
  const Uint128 q = n / five;
  const auto high = static_cast<std::uint64_t>(q >> 64);
  const auto shift = static_cast<int>(std::bit_width(high));  // q has 64 + shift bits, shift >= 1
  const auto dropped = static_cast<std::uint64_t>(q) << (64 - shift);
  const std::uint64_t top =
      static_cast<std::uint64_t>(q >> shift) | (dropped != 0 || q * five != n ? 1 : 0);
  const auto scale = static_cast<std::uint64_t>(1023 + shift - s - k) << 52;
  double power = 0;
  std::memcpy(&power, &scale, sizeof power);
  return static_cast<double>(top) * power;
}

// m / 10^k, as quotientValue(), for 2^53 < m < 2^64 and k <= 19. Fast path: it saves 5-9% of a
// cycle of the long and huge quantities.
double wideQuotient(std::uint64_t m, int k) { return quotientValue(m, k); }

// The value of the digits in [first, last), with at most one '.' among them, of which `decimals`
// follow the point: 20 to 38 digits, read into a 128-bit integer (10^38 < 2^127), eight at a time
// where the text holds eight more. NaN for more digits or more than 27 decimals. Fast path: it
// saves 15-16% of a cycle of the huge quantities.
[[gnu::noinline]] double longDigitsValue(const char* first, const char* last, std::size_t digits,
                                         std::size_t decimals) {
  if (digits > 38 || decimals > kMostWideDecimals) return std::numeric_limits<double>::quiet_NaN();
  Uint128 m = 0;
  const char* const point = readDigits(first, last, m);
  if (point < last) readDigits(point + 1, last, m);
  // (Leading zeros may leave m small, or 0.)
  return m == 0 ? 0 : quotientValue(m, static_cast<int>(decimals));
}

#else

double wideQuotient(std::uint64_t, int) { return std::numeric_limits<double>::quiet_NaN(); }

double longDigitsValue(const char*, const char*, std::size_t, std::size_t) {
  return std::numeric_limits<double>::quiet_NaN();
}

#endif

// The value of the number [first, last) without an exponent, of `digits` digits whose integer,
// the point left out, is m (wrapped past 19 digits), `decimals` of them after the point; NaN where
// decimalValue() must read it. Fast path: against from_chars for all, it saves 17-29% of a cycle of
// every kind.
double plainValue(const char* first, const char* last, std::uint64_t m, std::size_t digits,
                  std::size_t decimals) {
  if (!kExactDivision) return std::numeric_limits<double>::quiet_NaN();
  const bool negative = *first == '-';
  if (*first == '-' || *first == '+') ++first;
  double value = 0;
  if (digits > 19) {
    value = longDigitsValue(first, last, digits, decimals);
  } else if (m <= std::uint64_t{1} << 53) {
    value = static_cast<double>(m) / kPowersOfTen[decimals];
  } else {
    value = wideQuotient(m, static_cast<int>(decimals));
  }
  return negative ? -value : value;
}

}  // namespace

template <bool fresh>
bool DecimalScan::scanFrom(const char* const first, const char* const end, const bool last) {
  // The scan's state in locals, kept in registers, and stored where the scan waits or decides.
  const char* p = fresh ? first : first + scanned_;
  std::uint64_t m = fresh ? 0 : m_;
  std::size_t digits = fresh ? 0 : digits_;
  std::size_t decimals = fresh ? 0 : decimals_;
  // Where the bytes at hand end within the number, the scan stops there and goes on from there
  // with the next call; at the text's end it decides.
  const auto wait = [&](Part part) {
    part_ = part;
    scanned_ = static_cast<std::size_t>(p - first);
    m_ = m;
    digits_ = digits;
    decimals_ = decimals;
    return false;
  };
  const auto digitsFrom = [&](std::size_t& count) {
    const char* const from = p;
    p = readDigits(p, end, m);
    count += static_cast<std::size_t>(p - from);
  };
  bool exponent = false;
  switch (fresh ? Part::kSign : part_) {
    case Part::kSign:
      if (p == end && !last) return wait(Part::kSign);
      if (p < end && (*p == '+' || *p == '-')) ++p;
      [[fallthrough]];
    case Part::kIntegral:
      digitsFrom(digits);
      if (p == end && !last) return wait(Part::kIntegral);
      if (p < end && *p == '.') ++p;
      [[fallthrough]];
    case Part::kFraction:
      digitsFrom(decimals);
      if (p == end && !last) return wait(Part::kFraction);
      if (digits + decimals == 0) {
        length_ = 0;
        return true;
      }
      length_ = static_cast<std::size_t>(p - first);
      if (p == end || (*p != 'e' && *p != 'E')) break;
      ++p;
      [[fallthrough]];
    case Part::kLetter:
      if (p == end && !last) return wait(Part::kLetter);
      if (p < end && (*p == '+' || *p == '-')) ++p;
      [[fallthrough]];
    case Part::kExponentSign:
      if (p == end && !last) return wait(Part::kExponentSign);
      // Without digits after it, the letter (and its sign) is no part of the number.
      if (p == end || !isDigit(*p)) break;
      [[fallthrough]];
    case Part::kExponent: {
      std::uint64_t ignored = 0;
      p = readDigits(p, end, ignored);
      if (p == end && !last) return wait(Part::kExponent);
      exponent = true;
      length_ = static_cast<std::size_t>(p - first);
      break;
    }
  }
  value_ = exponent ? std::numeric_limits<double>::quiet_NaN()
                    : plainValue(first, first + length_, m, digits + decimals, decimals);
  return true;
}

bool DecimalScan::scan(const char* const first, const char* const end, const bool last) {
  // A scan that has read nothing yet starts from nothing: its state is known where it is compiled.
  return part_ == Part::kSign ? scanFrom<true>(first, end, last)
                              : scanFrom<false>(first, end, last);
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
