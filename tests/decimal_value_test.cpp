#include "numbers/decimal_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include <version>

#include "numbers/platform.h"

namespace konverter {
namespace {

// The exact value of the text: the C++ library's, or where doubles are evaluated in a wider
// format (x87), glibc's strtod.
double reference(std::string text) {
#if defined(__cpp_lib_to_chars) && KONVERTER_DOUBLES_AS_DOUBLES
  if (text[0] == '+') text.erase(0, 1);
  double x = 0;
  std::from_chars(text.data(), text.data() + text.size(), x);
  return x;
#else
  return std::strtod(text.c_str(), nullptr);
#endif
}

std::string hex(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, std::bit_cast<std::uint64_t>(x));
  return buf;
}

// What a scan of the whole text at once found: whether it decided, the length and the value.
struct Scanned {
  bool decided;
  std::size_t length;
  double value;
};

// The text at hand whole; with `last`, it ends there, and otherwise more may come.
Scanned scan(const std::string& text, bool last = false) {
  DecimalScan number;
  const bool decided = number.scan(text.data(), text.data() + text.size(), last);
  return {decided, number.length(), number.value()};
}

// A value the scan gives is the exact one; where it gives none (NaN), decimalValue() must.
void expectValue(const std::string& number, const Scanned& got) {
  if (std::isnan(got.value)) return;
  EXPECT_EQ(hex(got.value), hex(reference(number))) << number;
}

TEST(ScanDecimal, FindsWhereTheNumberEndsOnceTheBytesDecideIt) {
  const struct {
    std::string text;
    bool decided;  // false: the number may go on past the text
    std::size_t length;
  } rows[] = {
      {"5 ", true, 1},
      {"-0.5x", true, 4},
      {"+.5\n", true, 3},
      {"5.KB", true, 2},
      {"007 ", true, 3},
      {"1,5", true, 1},
      {"1.2.3", true, 3},
      {"0x10", true, 1},
      {"12\xF5", true, 2},
      {"-0 ", true, 2},
      {"123456789012345678901234567890 ", true, 30},
      {"1e5 ", true, 3},  // an exponent: decimalValue's
      {"2.5e-3 ", true, 6},
      {"1E ", true, 1},  // a letter without digits is not the number's
      {"1e+x", true, 1},
      {"1e-.5", true, 1},
      {"1e5e5", true, 3},
      {". ", true, 0},
      {"+ ", true, 0},
      {"-. ", true, 0},
      {"abc", true, 0},
      {"e5 ", true, 0},
      {"12", false, 0},
      {"12.", false, 0},
      {"-", false, 0},
      {"", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"1e+5", false, 0},
  };
  for (const auto& r : rows) {
    const Scanned got = scan(r.text);
    EXPECT_EQ(got.decided, r.decided) << r.text;
    if (!got.decided) continue;
    EXPECT_EQ(got.length, r.length) << r.text;
    if (got.length != 0) expectValue(r.text.substr(0, got.length), got);
  }
  // Past 38 digits no scan has a value: decimalValue() reads it.
  EXPECT_TRUE(std::isnan(scan("123456789012345678901234567890123456789 ").value));
  EXPECT_TRUE(std::isnan(scan("1.0000000000000000000000000001 ").value));  // 28 decimals
}

TEST(ScanDecimal, DecidesAtTheTextsEnd) {
  // The bytes after the text's end, in the buffer, are no part of it.
  const struct {
    std::string text;
    std::string after;
    std::size_t length;
  } rows[] = {{"12", ".5", 2}, {"-12.", "5", 4}, {"-", "5", 0},   {"", "5", 0},
              {"+", ".5", 0},  {"1e", "5", 1},   {"1e+", "5", 1}, {"1e+5", "5", 4},
              {"1e", "+5", 1}, {"12", "e5", 2},  {"1.5", "0", 3}};
  for (const auto& r : rows) {
    const std::string buffer = r.text + r.after;
    DecimalScan number;
    EXPECT_TRUE(number.scan(buffer.data(), buffer.data() + r.text.size(), true)) << r.text;
    EXPECT_EQ(number.length(), r.length) << r.text;
    if (r.length != 0) expectValue(r.text, {true, number.length(), number.value()});
  }
}

TEST(ScanDecimal, GoesOnWhereTheBytesAtHandEnded) {
  // Every cut of each text: scanned up to the cut, it decides nothing while the number may go on;
  // carried on from each cut in turn, a byte more each time, it finds what the whole text gives.
  // The cuts fall at every place of the number and of the eight-byte steps through its digits.
  const struct {
    std::string text;
    std::size_t length;
    std::size_t decidedAt;  // the bytes that decide it
  } rows[] = {{"-123456789012345678.25 KB", 22, 23},
              {"12345678901234567890123.5 KB", 25, 26},
              {"+1.5e+12 KB", 8, 9},
              {"7E-x", 1, 4},
              {"-.x", 0, 3}};
  for (const auto& r : rows) {
    const Scanned whole = scan(r.text);
    ASSERT_EQ(whole.length, r.length) << r.text;
    const std::size_t decidedAt = r.decidedAt;
    DecimalScan carried;
    bool decided = false;
    for (std::size_t cut = 0; cut <= r.text.size() && !decided; ++cut) {
      const Scanned once = scan(r.text.substr(0, cut));
      EXPECT_EQ(once.decided, cut >= decidedAt) << r.text << " cut at " << cut;
      decided = carried.scan(r.text.data(), r.text.data() + cut, false);
      EXPECT_EQ(decided, cut >= decidedAt) << r.text << " carried on to " << cut;
    }
    EXPECT_EQ(carried.length(), whole.length) << r.text;
    EXPECT_EQ(hex(carried.value()), hex(whole.value)) << r.text;
  }
}

TEST(ScanDecimal, ARestartedScanKeepsNothingOfTheNumberBefore) {
  // One scan for a run of texts, as the reader keeps it: each finds what a new scan finds, after
  // a number, after none, and after a scan that waited for more.
  const std::string texts[] = {"123456789012345678901.5 ", "-.x", "12", "7 ", "1e+", "-2.5 ", "x"};
  DecimalScan kept;
  for (const std::string& text : texts) {
    kept.restart();
    const bool decided = kept.scan(text.data(), text.data() + text.size(), false);
    const Scanned fresh = scan(text);
    EXPECT_EQ(decided, fresh.decided) << text;
    if (!decided) continue;
    EXPECT_EQ(kept.length(), fresh.length) << text;
    if (fresh.length != 0) {
      EXPECT_EQ(hex(kept.value()), hex(fresh.value)) << text;
    }
  }
}

TEST(ScanDecimal, HalfwayValuesRoundToEvenAndNearlyHalfwayOnesDoNot) {
  const char* const rows[] = {
      "9007199254740993",                         // 2^53 + 1
      "9007199254740995",                         // 2^53 + 3
      "18014398509481986",                        // 2^54 + 2
      "18014398509481990",                        // 2^54 + 6
      "4503599627370496.5",                       // 2^52 + 1/2
      "4503599627370497.5",                       // 2^52 + 3/2
      "2251799813685248.25",                      // 2^51 + 1/4
      "2251799813685248.75",                      // 2^51 + 3/4
      "1152921504606846977",                      // 2^60 + 1
      "9223372036854776832",                      // 2^63 + 2^10, halfway
      "9223372036854777856",                      // 2^63 + 3 * 2^10, halfway
      "9999999999999999999",                      // the most in 64 bits
      "18446744073709553664",                     // 2^64 + 2^11, halfway
      "18446744073709553665",                     // just above it
      "18446744073709553664.000000000000000001",  // just above it, in decimals
      "18446744073709549568",                     // 2^64 - 2^12, a double
      "18446744073709550592.5",                   // 2^64 - 2^11 + 1/2, above halfway
      "99999999999999999999999999999999999999",   // the most a scan takes
      "9999999999999999999999999.9999999999999",
      "0.000000000012345678901234567",  // 27 decimals
      "0.0000000000000000000012",       // 22 decimals, a small integer
      "0.00000000000000000000012",      // 23
      "0000000000000000000000000000000000012.5",
      ".9999999999999999999",
      "0.000000000000000001",
      "-8.000000000000000001",
      // Above a halfway value by less than the integer quotient shows: only its remainder does.
      ".0127765104242151201",
      ".0797234883990883339",
  };
  for (const std::string number : rows) expectValue(number, scan(number + " "));
}

TEST(ScanDecimal, GivesTheValueOfAPlainNumberItself) {
  // Where it says it does, the scan has the value, and the reader needs no second read of the
  // number.
  const std::vector<std::string> rows = {
#if KONVERTER_DOUBLES_AS_DOUBLES
    "5",
    "-0.5",
    "+.25",
    "007",
    "9007199254740992",  // 2^53
    ".0000000000000000001",
    "-0",
#if KONVERTER_UINT128
    "9007199254740993",                         // above 2^53
    "1234567890123456789",                      // 19 digits
    "12345678901234567890",                     // 20 digits
    "99999999999999999999999999999999999999",   // 38
    "12345678901.234567890123456789012345678",  // 38, 27 decimals
    "0.000000000000000000000000001",            // 27 decimals, the integer 1
    "0.00000000000000000000012",                // 23 decimals, a small integer
    "0.000000000000000000000000000",            // 28 digits, all zeros
    "-0.000000000000000000000000000",
#endif
#endif
  };
  for (const std::string& number : rows) {
    const Scanned got = scan(number + " ");
    ASSERT_FALSE(std::isnan(got.value)) << number;
    expectValue(number, got);
  }
}

// An environment variable's unsigned value, or `otherwise`.
std::uint64_t fromEnvironment(const char* name, std::uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

// Random numbers of 1 to 38 digits, the point anywhere or nowhere, against the C library: a
// million per run (KONVERTER_SWEEP_VALUES), a new seed each run (KONVERTER_SWEEP_SEED replays it).
TEST(ScanDecimal, AgreesWithTheLibraryOnRandomNumbers) {
  const std::uint64_t seed = fromEnvironment("KONVERTER_SWEEP_SEED", std::random_device()());
  const std::uint64_t wanted = fromEnvironment("KONVERTER_SWEEP_VALUES", 1000000);
  std::mt19937_64 random(seed);
  int failures = 0;
  for (std::uint64_t i = 0; i < wanted && failures < 10; ++i) {
    const std::uint64_t choice = random();
    const int digits = 1 + static_cast<int>(choice % 38);
    std::string figures;
    for (int d = 0; d < digits; ++d) figures += static_cast<char>('0' + random() % 10);
    const auto point = static_cast<std::size_t>((choice >> 8) % (digits + 2));  // past: none
    std::string number = choice >> 16 & 1 ? "-" : "";
    number += figures.substr(0, point);
    if (point <= figures.size()) number += '.';
    if (point < figures.size()) number += figures.substr(point);
    const Scanned got = scan(number + " ");
    const double expected = reference(number);
    if (got.length != number.size() ||
        (!std::isnan(got.value) && hex(got.value) != hex(expected))) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ", " << number << ": length " << got.length << ", "
                    << hex(got.value) << " instead of " << hex(expected);
    }
  }
  std::printf("sweep seed %" PRIu64 " (KONVERTER_SWEEP_SEED replays it)\n", seed);
}

TEST(DecimalValue, ExactWithASignOrAnExponent) {
  const char* const rows[] = {"+5",
                              "-5",
                              "+1E+3",
                              "-3.25e2",
                              "4.9406564584124654e-324",
                              "1.7976931348623157e308",
                              "123456789012345678901234567890"};
  for (const std::string text : rows) {
    double x = 0;
    ASSERT_TRUE(decimalValue(text.data(), text.data() + text.size(), x)) << text;
    EXPECT_EQ(hex(x), hex(reference(text))) << text;
  }
  for (const std::string text : {"1e400", "-1e-400"}) {
    double x = 7;
    EXPECT_FALSE(decimalValue(text.data(), text.data() + text.size(), x)) << text;
    EXPECT_EQ(x, 7) << text;
  }
}

}  // namespace
}  // namespace konverter
