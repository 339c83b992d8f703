#include "dialogue/writer.h"

#include <cmath>
#include <cstdio>

#include "dialogue/number_text.h"

namespace konverter {

namespace {

// Room for every integer digit of the largest product, DBL_MAX * 2^43 (322 digits).
constexpr int kNumberRoom = 400;

}  // namespace

void Writer::number(double x) {
  char buf[kNumberRoom];
  int n = fixed_ ? quickFixed2(x, buf) : 0;
  if (n == 0) n = std::snprintf(buf, sizeof buf, fixed_ ? "%.2f" : "%g", x);
  if (n > 0) text(std::string_view(buf, static_cast<std::size_t>(n)));
}

void Writer::product(double x, double factor) {
  const double p = x * factor;
  if (std::isfinite(p)) {
    // Exact unless it fell below the normal range, where two decimals show only zeros anyway.
    number(p);
    return;
  }
  // Past the double range: a double times a power of two within 2^43 is still exact in long
  // double (64-bit significand, 15-bit exponent).
  char buf[kNumberRoom];
  const long double exact = static_cast<long double>(x) * factor;
  const int n = std::snprintf(buf, sizeof buf, fixed_ ? "%.2Lf" : "%Lg", exact);
  if (n > 0) text(std::string_view(buf, static_cast<std::size_t>(n)));
}

}  // namespace konverter
