/*
 * Checks two fast number conversions against the C library: quickFixed2 against printf's "%.2f",
 * and quickDecimal against strtod. Both may decline, quickFixed2 by returning 0 and quickDecimal
 * by returning an empty result. The formatting tests count a decline below 2^53 as a mismatch,
 * while the parsing comparisons skip it and separate checks pin some texts that must or must not
 * be answered. The random sweeps use fixed seeds.
 */
#include "dialogue/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace konverter {
namespace {

std::string printf2(double x) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}

std::string quick2(double x) {
  // The longest text below 2^53 in magnitude is 20 characters, such as "-9007199254740991.00". The
  // returned length delimits it, so no terminating null is needed; a decline gives "", which never
  // equals printf's text.
  char buf[24];
  const int n = quickFixed2(x, buf);
  return std::string(buf, static_cast<std::size_t>(n));
}

TEST(QuickFixed2, MatchesPrintfOnEdgeValues) {
  const double rows[] = {0,
                         -0.0,
                         0.125,
                         0.375,
                         0.005,
                         0.015,
                         0.025,
                         1.005,
                         2.675,
                         -0.125,
                         -0.001,
                         99.995,
                         999999.995,
                         0x1p-1074,
                         0x1p-60,
                         0x1p-59,
                         0x1p52 + 0.5,
                         0x1p53 - 1,
                         4503599627370495.5,
                         1e15 + 0.3};
  for (double x : rows) EXPECT_EQ(quick2(x), printf2(x)) << x;
  // With a null buffer, declining has to happen before anything is written. The bound is
  // exclusive: 2^53 itself is declined.
  EXPECT_EQ(quickFixed2(0x1p53, nullptr), 0);
  EXPECT_EQ(quickFixed2(-1e300, nullptr), 0);
}

TEST(QuickFixed2, MatchesPrintfOnRandomValues) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 300000; ++i) {
    // Random bit patterns over every exponent below 2^53, and short decimals with ties.
    std::uint64_t bits = rng();
    double x = 0;
    std::memcpy(&x, &bits, sizeof x);
    // The negated comparison also catches NaN, for which every ordering test is false. The
    // replacements are eighths, so half of them are exact ties at the third decimal: 1 / 8 = 0.125
    // must give "0.12".
    if (!(std::fabs(x) < 0x1p53)) x = static_cast<double>(rng() % 100000000) / 8;
    ASSERT_EQ(quick2(x), printf2(x)) << x;
  }
}

TEST(QuickDecimal, MatchesStrtodWhereItAnswers) {
  const char* const rows[] = {"0",
                              "-0",
                              "5",
                              "5.",
                              ".5",
                              "007",
                              "1e22",
                              "1e-22",
                              "9007199254740993",
                              "0.1",
                              "-2.5e+3",
                              "123.456e-7",
                              "9007199254740992e22",
                              "1.7976931348623157",
                              "4.9e-324",
                              "1e23",
                              "12345678901234567890"};
  for (const char* text : rows) {
    const auto quick = quickDecimal(text);
    if (!quick) continue;
    const double expected = std::strtod(text, nullptr);
    EXPECT_EQ(*quick, expected) << text;
    // -0.0 == 0.0 holds, so only the sign bit shows whether "-0" kept its sign.
    EXPECT_EQ(std::signbit(*quick), std::signbit(expected)) << text;
  }
  EXPECT_FALSE(quickDecimal("1e23")) << "10^23 is not an exact double";
  EXPECT_FALSE(quickDecimal("9007199254740993")) << "above 2^53";
  EXPECT_FALSE(quickDecimal("12345678901234567890"));
  // 2^53 itself must be answered, so a decline just above it cannot come from a limit set too low.
  EXPECT_TRUE(quickDecimal("9007199254740992"));
}

TEST(QuickDecimal, ExponentWithoutDigitsIsNoAnswerAndReadsNothingPastTheText) {
  for (const std::string text : {"1e", "1e+", "2.5E-"}) {
    // Exactly the text's bytes on the heap, so a read past its end is caught by ASan.
    const auto bytes = std::make_unique<char[]>(text.size());
    std::memcpy(bytes.get(), text.data(), text.size());
    EXPECT_FALSE(quickDecimal(std::string_view(bytes.get(), text.size()))) << text;
  }

  std::mt19937_64 rng(54321);
  for (int i = 0; i < 300000; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%llu.%llue%d", rng() % 2 ? "-" : "",
                  static_cast<unsigned long long>(rng() % 100000000),
                  static_cast<unsigned long long>(rng() % 10000000),
                  static_cast<int>(rng() % 41) - 20);
    // At most 8 + 7 = 15 digits stay below 2^53.
    const auto quick = quickDecimal(text);
    if (quick) {
      ASSERT_EQ(*quick, std::strtod(text, nullptr)) << text;
    }
  }
}

}  // namespace
}  // namespace konverter
