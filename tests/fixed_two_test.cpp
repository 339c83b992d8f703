#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numbers/number_text.h"

namespace konverter {
namespace {

// The largest double whose hundredfold is below 2^64 (2^64 / 100 = 184467440737095516.16): the
// last that fixedTwo writes in 64-bit integer arithmetic with decimals to round.
constexpr double kLargestExact = 184467440737095488.0;

std::string library(double x) {
  char buf[kNumberRoom];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2).ptr);
}

std::string ofFixedTwo(double x) {
  char buf[kNumberRoom];
  return std::string(buf, fixedTwo(buf, x));
}

std::string hex(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, std::bit_cast<std::uint64_t>(x));
  return buf;
}

TEST(FixedTwo, HardValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    const char* text;
  } rows[] = {
      // Exact ties round to even; their neighbours one ulp away do not tie.
      {0.125, "0.12"},
      {0.375, "0.38"},
      {0.625, "0.62"},
      {0.875, "0.88"},
      {-0.125, "-0.12"},
      {std::nextafter(0.125, 0.0), "0.12"},
      {std::nextafter(0.125, 1.0), "0.13"},
      {std::nextafter(0.375, 0.0), "0.37"},
      {std::nextafter(0.375, 1.0), "0.38"},
      {562949953421312.125, "562949953421312.12"},  // 2^49 + 1/8
      {562949953421313.125, "562949953421313.12"},
      {std::nextafter(562949953421312.125, inf), "562949953421312.25"},
      {1125899906842623.875, "1125899906842623.88"},  // the largest tie
      {std::nextafter(1125899906842623.875, 0.0), "1125899906842623.75"},
      {std::nextafter(1125899906842623.875, inf), "1125899906842624.00"},
      // Decimal ties that are not ties as doubles.
      {2.675, "2.67"},
      {0.005, "0.01"},
      {std::nextafter(0.005, 0.0), "0.00"},
      {-0.005, "-0.01"},
      {0.015, "0.01"},
      {0.025, "0.03"},
      {1.005, "1.00"},
      {8.345, "8.35"},
      // Carries into a new digit, and just short of one.
      {9.995, "9.99"},
      {std::nextafter(9.995, inf), "10.00"},
      {99.999999, "100.00"},
      {0.995, "0.99"},
      {0.996, "1.00"},
      {-9.999, "-10.00"},
      {999999.999, "1000000.00"},
      // Zeros, signs and tiny values.
      {0.0, "0.00"},
      {-0.0, "-0.00"},
      {-0.004, "-0.00"},
      {-0.006, "-0.01"},
      {0x1p-7, "0.01"},
      {0x1p-8, "0.00"},
      // Each side of the smallest values whose shift right the integer arithmetic takes as it is
      // (63).
      {0x1p-13, "0.00"},
      {std::nextafter(0x1p-13, 0.0), "0.00"},
      {-std::nextafter(0x1p-13, 0.0), "-0.00"},
      {1e-300, "0.00"},
      {-1e-300, "-0.00"},
      {0x1p-1022, "0.00"},
      {std::nextafter(0x1p-1022, 0.0), "0.00"},  // the largest subnormal
      {0x1p-1074, "0.00"},
      {-0x1p-1074, "-0.00"},
      // Large values, each side of the 2^64 bound of the hundredfold.
      {4503599627370495.5, "4503599627370495.50"},
      {1e17, "100000000000000000.00"},
      {0x1p57, "144115188075855872.00"},
      {kLargestExact, "184467440737095488.00"},
      {-kLargestExact, "-184467440737095488.00"},
      {std::nextafter(kLargestExact, inf), "184467440737095520.00"},
      {-std::nextafter(kLargestExact, inf), "-184467440737095520.00"},
      {0x1p64, "18446744073709551616.00"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(hex(r.x));
    EXPECT_EQ(ofFixedTwo(r.x), r.text);
    EXPECT_EQ(library(r.x), r.text);
  }
  EXPECT_EQ(ofFixedTwo(std::numeric_limits<double>::quiet_NaN()),
            library(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(ofFixedTwo(DBL_MAX), library(DBL_MAX));
}

TEST(FixedTwo, NumbersOfEveryLength) {
  // Each side of every power of ten up to past 2^64, whole and with hundredths, and products
  // past it up to 2^126 (integers written in two parts, above and below 10^19); and a stride
  // through the integers below 10^8, whose digits come from one multiplication.
  std::vector<double> values;
  double power = 1;
  for (int k = 0; k <= 21; ++k, power *= 10) {
    for (const double x : {power - 1, power, power + 1, power * 1.23456789, power / 3}) {
      values.insert(values.end(), {x, x + 0.25, x + 0.01, -x});
    }
  }
  for (int q = 50; q <= 126; ++q) {
    values.insert(values.end(), {std::ldexp(1.0, q), std::ldexp(1.0, q) * 1.7, 1e19,
                                 std::nextafter(std::ldexp(1.0, q), 0.0)});
  }
  for (double v = 0; v < 1e8; v += 9973) values.push_back(v);
  for (const double x : values) {
    SCOPED_TRACE(hex(x));
    EXPECT_EQ(ofFixedTwo(x), library(x));
  }
}

TEST(FixedTwo, ProductsPastTheDoublesRangeAreExact) {
  const struct {
    double x;
    int log2;  // the factor 2^log2
    const char* text;
  } rows[] = {
      // Within the range: the double's product, rounded as any value.
      {1.5, 10, "1536.00"},
      {-0.001, 3, "-0.01"},
      {0x1p1023, 0,
       "89884656743115795386465259539451236680898848947115328636715040578866337902750481566354238"
       "661203768010560056939935696678829394884407208311246423715319737062188883946712432742638151"
       "109800623047059726541476042502884419075341171231440736956555270413618581675255342293149119"
       "973622969239858152417678164812112068608.00"},
      // Past it: 2^1024, a negative product, and the largest product of all.
      {0x1p1023, 1,
       "179769313486231590772930519078902473361797697894230657273430081157732675805500963132708477"
       "322407536021120113879871393357658789768814416622492847430639474124377767893424865485276302"
       "219601246094119453082952085005768838150682342462881473913110540827237163350510684586298239"
       "947245938479716304835356329624224137216.00"},
      {-0x1p963, 60,
       "-89884656743115795386465259539451236680898848947115328636715040578866337902750481566354238"
       "661203768010560056939935696678829394884407208311246423715319737062188883946712432742638151"
       "109800623047059726541476042502884419075341171231440736956555270413618581675255342293149119"
       "973622969239858152417678164812112068608.00"},
      // No carry past the digits of x: DBL_MAX * 2 begins with 3.
      {DBL_MAX, 1,
       "359538626972463141629054847463408713596141135051689993197834953606314521560057077521179117"
       "265533756343080917907028764928468642653778928365536935093407075033972099821153102564152490"
       "980180778657888151737016910267884609166473806445896331617118664246696549595652408289446337"
       "476354361838599762500808052368249716736.00"},
      {DBL_MAX, kMaxProductLog2,
       "207259907386686050182483108802527703483639567258964938887361660158564536718576847027584929"
       "806148334496386470464895804693888587523544702739986731313293988555075162720606516033682923"
       "755145121338166745413143256043660212877796146146912101650496349490557032111348642769023112"
       "724048938949859879711319243449823394701482534979049095168.00"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(hex(r.x));
    char buf[kNumberRoom];
    EXPECT_EQ(std::string(buf, fixedTwoProduct(buf, r.x, std::ldexp(1.0, r.log2))), r.text);
  }
}

// An environment variable's unsigned value, or `otherwise`.
std::uint64_t fromEnvironment(const char* name, std::uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

// A random double, most of them of the exponents where the integer arithmetic applies and has
// digits to round (|x| from 2^-10 to past its bound), some with trailing zero bits in the fraction
// (the ties and exact hundredths) or one ulp beside such a value, some of any bit pattern at all.
double sample(std::mt19937_64& random) {
  const std::uint64_t choice = random();
  std::uint64_t bits = random();
  if (choice % 8 == 0) return std::bit_cast<double>(bits);  // anything, NaNs included
  const std::uint64_t sign = bits & std::uint64_t{1} << 63;
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // Biased exponents 0 to 1081 (|x| < 2^59), or 1013 to 1081 (from 2^-10).
  const std::uint64_t exponent = choice % 8 == 1 ? (choice >> 8) % 1082 : 1013 + (choice >> 8) % 69;
  if (choice % 8 >= 5) {
    fraction &= ~std::uint64_t{0} << (choice >> 32) % 53;  // from none to all of its bits cleared
    bits = sign | exponent << 52 | fraction;
    return std::bit_cast<double>(bits + (choice >> 40) % 3 - 1);  // one ulp beside it, or on it
  }
  return std::bit_cast<double>(sign | exponent << 52 | fraction);
}

// Compares fixedTwo with the C++ library on random doubles, at least a million per run within the
// integer arithmetic's range (KONVERTER_SWEEP_VALUES sets the number), with the rest beside them.
// The seed is new each run and printed; KONVERTER_SWEEP_SEED replays one.
TEST(FixedTwo, AgreesWithTheLibraryOnRandomDoubles) {
  const std::uint64_t seed = fromEnvironment("KONVERTER_SWEEP_SEED", std::random_device()());
  const std::uint64_t wanted = fromEnvironment("KONVERTER_SWEEP_VALUES", 1000000);
  std::mt19937_64 random(seed);
  std::uint64_t inRange = 0;
  std::uint64_t total = 0;
  int failures = 0;
  while (inRange < wanted && failures < 10) {
    const double x = sample(random);
    ++total;
    const bool within = std::fabs(x) <= kLargestExact;  // false for NaNs
    inRange += within ? 1 : 0;
    const std::string expected = library(x);
    const std::string got = ofFixedTwo(x);
    if (got != expected) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ", double " << hex(x) << ": " << got << " instead of "
                    << expected << (within ? "" : " (past the integer arithmetic's range)");
    }
  }
  std::printf("sweep seed %" PRIu64 " (KONVERTER_SWEEP_SEED replays it): %" PRIu64
              " doubles, %" PRIu64 " within the integer arithmetic's range\n",
              seed, total, inRange);
}

}  // namespace
}  // namespace konverter
