#include "dialogue/number_text.h"

#include <cmath>
#include <cstdint>

namespace konverter {

std::optional<double> quickDecimal(std::string_view text) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;

  std::uint64_t w = 0;  // the significant digits as an integer
  int digits = 0;       // how many of them, leading zeros not counted
  int scale = 0;        // power of ten to apply to w
  bool point = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    if (w != 0 || text[i] != '0') {
      if (++digits > 19) return std::nullopt;  // would not fit 64 bits
      w = w * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (point) --scale;
  }
  if (i < text.size()) {  // exponent
    ++i;
    const bool negExp = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Up to four digits: no need to guard against overflow.
    if (i == text.size() || text.size() - i > 4) return std::nullopt;
    int e = 0;
    for (; i < text.size(); ++i) e = e * 10 + (text[i] - '0');
    scale += negExp ? -e : e;
  }

  constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double value = 0.0;
  if (w != 0) {
    // Both w and 10^|scale| are exact doubles here, so one operation rounds once, correctly.
    if (w > (std::uint64_t{1} << 53) || scale > 22 || scale < -22) return std::nullopt;
    const auto dw = static_cast<double>(w);
    value = scale < 0 ? dw / kPow10[-scale] : dw * kPow10[scale];
  }
  return negative ? -value : value;
}

int quickFixed2(double x, char* out) {
  const double a = std::fabs(x);
  if (!(a < 0x1p53)) return 0;

  // a = m / 2^s exactly, with m an integer below 2^53.
  int e = 0;
  const double f = std::frexp(a, &e);
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
  const int s = 53 - e;

  // Round 100 * a to an integer, half to even. 100 * m < 2^60, below half of 2^s for s >= 64.
  const std::uint64_t scaled = m * 100;
  std::uint64_t q = 0;
  if (s == 0) {
    q = scaled;
  } else if (s < 64) {
    q = scaled >> s;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << s) - 1);
    const std::uint64_t half = std::uint64_t{1} << (s - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }

  char digits[24];
  int n = 0;
  digits[n++] = static_cast<char>('0' + q % 10);
  digits[n++] = static_cast<char>('0' + q / 10 % 10);
  digits[n++] = '.';
  q /= 100;
  do {
    digits[n++] = static_cast<char>('0' + q % 10);
    q /= 10;
  } while (q != 0);

  int len = 0;
  if (std::signbit(x)) out[len++] = '-';
  while (n > 0) out[len++] = digits[--n];
  return len;
}

}  // namespace konverter
