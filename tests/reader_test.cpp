#include "dialogue/reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "bytes/memory.h"

namespace konverter {
namespace {

// No row expects this value, so finding it after a call shows that the output was left alone. It
// is exact in binary, so it can be compared with ==.
constexpr double kUnset = -7.5;

// Reads a number from `input`, then the word after it (or "<end>").
struct NumberRead {
  bool ok;
  double value;
  std::string rest;
};

// The input comes whole, or a byte or three a read as a slow pipe may give it: the same must be
// read. Three a read, a number can start inside one read and end in a later one.
NumberRead readNumberThenWord(const std::string& input, std::size_t chunk) {
  MemorySource in(input, chunk);
  Reader r(in);
  NumberRead got{false, kUnset, "<end>"};
  got.ok = r.readNumber(got.value);
  // The result is ignored on purpose: a failed word read leaves `rest` as it was, so "<end>" means
  // that nothing more could be read. An input holding that very word could not be told apart.
  r.readWord(got.rest);
  return got;
}

NumberRead readNumberThenWord(const std::string& input) {
  const NumberRead whole = readNumberThenWord(input, std::string::npos);
  for (const std::size_t chunk : {1, 3}) {
    const NumberRead parts = readNumberThenWord(input, chunk);
    EXPECT_TRUE(parts.ok == whole.ok && parts.rest == whole.rest &&
                std::memcmp(&parts.value, &whole.value, sizeof(double)) == 0)
        << input.substr(0, 40) << ": read otherwise " << chunk << " bytes at a time";
  }
  return whole;
}

TEST(ReadNumber, AcceptedFormsAndWhatStaysInTheInput) {
  const struct {
    std::string input;
    double value;
    std::string rest;
  } rows[] = {
      {"5", 5, "<end>"},
      {"5KB", 5, "KB"},
      {" \t\r\n\v\f42 x", 42, "x"},
      // Too many digits for the scan's value: read again from the buffer, after the read three
      // bytes at a time has cut it.
      {" 18446744073709551617 B", 0x1p64, "B"},
      {".5 B", 0.5, "B"},
      {"5. B", 5, "B"},
      {"-3.25e2", -325, "<end>"},
      {"+1E+3", 1000, "<end>"},
      {"2e-1", 0.2, "<end>"},
      {"007", 7, "<end>"},
      {"1e", 1, "e"},
      {"1E+", 1, "E+"},
      {"1e-x", 1, "e-x"},
      {"1e5e5", 1e5, "e5"},
      {"1,5", 1, ",5"},
      {"1.2.3", 1.2, ".3"},
      {"0x10", 0, "x10"},
      {"12\xF5", 12, "\xF5"},
      {"1e308", 1e308, "<end>"},
      {"1.7976931348623157e308", DBL_MAX, "<end>"},
      {"1e-310", 1e-310, "<end>"},  // subnormal but not zero
      {"0e999999", 0, "<end>"},
      {"0.000e-99999", 0, "<end>"},
      {std::string(20000, '0') + "42", 42, "<end>"},
      {"0." + std::string(19997, '0') + "1e19998", 1, "<end>"},
  };
  for (const auto& r : rows) {
    const NumberRead got = readNumberThenWord(r.input);
    EXPECT_TRUE(got.ok) << r.input.substr(0, 40);
    EXPECT_EQ(got.value, r.value) << r.input.substr(0, 40);
    EXPECT_EQ(got.rest, r.rest) << r.input.substr(0, 40);
  }
  EXPECT_TRUE(std::signbit(readNumberThenWord("-0").value));
}

TEST(ReadNumber, RoundsCorrectlyAtTheEdgesOfTheDouble) {
  // Each value is the nearest double (ties to even), written out bit for bit.
  const struct {
    const char* input;
    double value;
  } rows[] = {
      {"9007199254740992", 0x1p53},
      {"9007199254740993", 0x1p53},  // halfway: to even
      {"9007199254740995", 0x1.0000000000002p53},
      {"9007199254740993.0000000000000000001", 0x1.0000000000001p53},
      {"18446744073709551615", 0x1p64},
      {"18446744073709551616", 0x1p64},
      {"18446744073709551617", 0x1p64},
      {"1234567890123456789", 0x1.12210f47de981p60},        // 19 significant digits
      {"12345678901234567890", 0x1.56a95319d63e1p63},       // 20
      {"123456789012345678901", 0x1.ac53a7e04bcdap66},      // 21
      {"0.0001234567890123456789", 0x1.02e85be180b74p-13},  // 19 after leading zeros
      {"0.00012345678901234567890", 0x1.02e85be180b74p-13},
      {"000000.000123456789012345678901e4", 0x1.3c0ca428c59fbp+0},
      {"0.9999999999999999999999", 1},
      {"392.5742908", 0x1.889304b8cc64dp8},  // read twice-rounded by x87 arithmetic
      {"1.7976931348623157e308", 0x1.fffffffffffffp1023},
      {"1.7976931348623158e308", 0x1.fffffffffffffp1023},
      {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},
      {"4.9406564584124654e-324", 0x1p-1074},
      {"2.4703282292062328e-324", 0x1p-1074},  // just above half the smallest subnormal
  };
  for (const auto& r : rows) {
    const NumberRead got = readNumberThenWord(r.input);
    EXPECT_TRUE(got.ok) << r.input;
    EXPECT_EQ(got.value, r.value) << r.input;
  }
}

TEST(ReadNumber, RejectedFormsLeaveTheValueAndStopAllLaterReads) {
  const std::string rows[] = {
      "",
      "   \n",
      "abc",
      "+",
      "-",
      ".",
      "+.",
      "-.e5",
      "e5",
      "inf",
      "nan",
      "INFINITY",
      ",5",
      "\xF5",
      "1e400",
      "-1e400",
      "1e-400",
      "-1e-400",
      "1.7976931348623159e308",   // rounds to 2^1024
      "2.4703282292062327e-324",  // just below half the smallest subnormal: rounds to 0
      "1" + std::string(400, '0'),
  };
  for (const auto& input : rows) {
    // The added word gives the second read something to find: without it "<end>" would prove
    // nothing. The space keeps the word out of the number's own text.
    const NumberRead got = readNumberThenWord(input + " KB");
    EXPECT_FALSE(got.ok) << input;
    EXPECT_EQ(got.value, kUnset) << input;
    EXPECT_EQ(got.rest, "<end>") << input << ": a read after a failure obtained something";
  }
}

TEST(ReadWord, WordsEndOnlyAtTheSixWhitespaceBytes) {
  // Read three bytes at a time, and 19 (the NUL then begins a read, as the end of the input would).
  for (const std::size_t chunk : {3, 19}) {
    MemorySource in(std::string("  KB\tb\r\nx\vy\fz \xF5\xA0q a") + '\0' + "b\x1A  ", chunk);
    Reader r(in);
    std::string w;
    const std::string words[] = {"KB", "b", "x", "y", "z", "\xF5\xA0q", std::string("a\0b\x1A", 4)};
    for (const std::string& expected : words) {
      ASSERT_TRUE(r.readWord(w)) << chunk;
      EXPECT_EQ(w, expected) << chunk;
    }
    EXPECT_FALSE(r.readWord(w)) << chunk;
    EXPECT_EQ(w, std::string("a\0b\x1A", 4)) << chunk << ": a failed read changed the word";
  }
}

TEST(ReadWord, HasNoLengthLimit) {
  const std::string longWord(100000, 'K');
  // The word spans many reads of 1000 bytes, and the "B" after it shows that its end was still
  // found in the right place.
  MemorySource in(longWord + "\nB", 1000);
  Reader r(in);
  std::string w;
  ASSERT_TRUE(r.readWord(w));
  EXPECT_EQ(w, longWord);
  ASSERT_TRUE(r.readWord(w));
  EXPECT_EQ(w, "B");
}

TEST(Reader, FailureIsSticky) {
  // A failed number that was no number, and one out of range, which the read took.
  for (const char* input : {"KB 5", "1e400 5"}) {
    MemorySource in(input);
    Reader r(in);
    double x = kUnset;
    std::string w = "old";
    EXPECT_FALSE(r.readNumber(x)) << input;
    EXPECT_FALSE(r.readNumber(x)) << input;
    EXPECT_FALSE(r.readWord(w)) << input;
    EXPECT_FALSE(r.readNumber(x)) << input;
    EXPECT_EQ(w, "old") << input;
    EXPECT_EQ(x, kUnset) << input;
  }
}

}  // namespace
}  // namespace konverter
