#pragma once

#include <cstddef>
#include <cstdint>

namespace konverter {

// The values of decimal number texts, exact (the nearest double, halfway to even) on every
// platform and under every locale: '.' is the point.

// The number at the front of a text, found as the text's bytes come: the longest prefix of the
// form
//   [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits]
// (an exponent letter not followed by digits is not part of it). Without an exponent, for up to
// 19 digits and, on 64-bit platforms, up to 38 with up to 27 decimals, the scan gives its value.
class DecimalScan {
 public:
  // Reads on through the text at `first`, of which the bytes up to `end` are at hand (those read
  // by earlier calls still there, the same). True once the number's end is decided, and at once
  // in every call after that; false when it may go on past `end`. With `last`, the text ends at
  // `end`.
  bool scan(const char* first, const char* end, bool last);
  // Makes the scan start again, for the next number.
  void restart() { part_ = Part::kSign; }
  // Once decided: the number's length, 0 where none starts at `first`.
  std::size_t length() const { return length_; }
  // Once decided, for a number: its value, or NaN where decimalValue() must read it.
  double value() const { return value_; }

 private:
  // Where the scan stands: before the sign, in the digits before the point, in those after it,
  // after the exponent letter, after its sign, in its digits; or done.
  enum class Part : unsigned char {
    kSign,
    kIntegral,
    kFraction,
    kLetter,
    kExponentSign,
    kExponent,
    kDecided
  };

  // scan(), from the start or from where it waited.
  template <bool fresh>
  bool scanFrom(const char* first, const char* end, bool last);

  Part part_ = Part::kSign;
  std::size_t scanned_ = 0;
  std::size_t length_ = 0;
  // The digits before the exponent, their count and how many follow the point: m wraps past 19
  // digits and is not used then.
  std::size_t digits_ = 0;
  std::size_t decimals_ = 0;
  std::uint64_t m_ = 0;
  double value_ = 0;
};

// The value of the text [first, last), a number as DecimalScan finds it. Fails, leaving `x`
// unchanged, when the value is out of the double's range: overflow, or a nonzero value that rounds
// to zero.
bool decimalValue(const char* first, const char* last, double& x);

}  // namespace konverter
