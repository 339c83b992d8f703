#include "numbers/decimal_value.h"

#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <version>

// The C++ library's from_chars, where it has the floating-point kind and doubles are evaluated as
// doubles; otherwise the C library's strtod.
#if defined(__cpp_lib_to_chars) && (FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1)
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

// Where doubles are evaluated as doubles, m / 10^k for integers m <= 2^53 and k <= 22 is exact: two
// exact doubles and one correctly rounded division.
constexpr bool kExactDivision = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// (Not in the web build, where the page carries every byte of the program.)
#if defined(__SIZEOF_INT128__) && !defined(__EMSCRIPTEN__)

__extension__ using Uint128 = unsigned __int128;

constexpr auto kPowersOfFive = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = 5 * powers[k - 1];
  return powers;
}();

// m / 10^k, the nearest double (halfway to even), for 2^53 < m < 2^64 and k <= 19, in integer
// arithmetic; NaN where 128-bit integers are not at hand. As 10^k = 5^k * 2^k, the value is the
// integer quotient q = m * 2^64 / 5^k times 2^-(64 + k). q has 73 to 128 bits (5^19 < 2^45); the
// conversion of its top 64 bits to a double keeps 53 and rounds once, where a 1 in the lowest of
// those 64 bits, for any nonzero bit below them or a remainder, keeps a value just above halfway
// from passing for halfway. The power of two is exact.
[[gnu::noinline]] double wideQuotient(std::uint64_t m, int k) {
  const std::uint64_t five = kPowersOfFive[static_cast<std::size_t>(k)];
  const Uint128 n = static_cast<Uint128>(m) << 64;
  const Uint128 q = n / five;
  const auto high = static_cast<std::uint64_t>(q >> 64);
  const auto shift =
      static_cast<int>(std::bit_width(high));  // q has 64 + shift bits; high >= 2^53 / 5^19 > 2^8
  const auto dropped = static_cast<std::uint64_t>(q) << (64 - shift);
  const std::uint64_t top =
      static_cast<std::uint64_t>(q >> shift) | (dropped != 0 || q * five != n ? 1 : 0);
  const auto scale = static_cast<std::uint64_t>(1023 + shift - 64 - k) << 52;
  double power = 0;
  std::memcpy(&power, &scale, sizeof power);
  return static_cast<double>(top) * power;
}

#else

double wideQuotient(std::uint64_t, int) { return std::numeric_limits<double>::quiet_NaN(); }

#endif

}  // namespace

ScannedDecimal scanDecimal(const char* const first, const char* const end) {
  const char* p = first;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  // The digits as one integer, the point left out; past 19 digits it wraps, and is not used.
  std::uint64_t m = 0;
  // Reads a run of digits into m and gives their number, checking for the buffer's end once per
  // eight digits while it holds eight more bytes.
  const auto run = [&] {
    const char* const start = p;
    for (; end - p >= 8; p += 8) {
      for (int i = 0; i < 8; ++i) {
        const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
        if (digit > 9) {
          p += i;
          return p - start;
        }
        m = 10 * m + digit;
      }
    }
    for (; p < end && isDigit(*p); ++p) m = 10 * m + static_cast<unsigned>(*p - '0');
    return p - start;
  };
  std::ptrdiff_t digits = run();
  std::ptrdiff_t decimals = 0;
  if (p < end && *p == '.') {
    ++p;
    decimals = run();
    digits += decimals;
  }
  if (digits == 0 || p == end || *p == 'e' || *p == 'E') return {0, 0};
  const auto length = static_cast<std::size_t>(p - first);
  if (!kExactDivision || digits > 19) return {length, std::numeric_limits<double>::quiet_NaN()};
  const double value = m <= std::uint64_t{1} << 53 ? static_cast<double>(m) / kPowersOfTen[decimals]
                                                   : wideQuotient(m, static_cast<int>(decimals));
  return {length, negative ? -value : value};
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
