#pragma once

#include <cstddef>
#include <cstdint>

namespace konverter {

// The values of decimal number texts, exact (the nearest double, halfway to even) on every
// platform and under every locale: '.' is the point.

// The number at the front of a text, found as the text's bytes come: the longest prefix of the
// form
//   [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits]
// (an exponent letter not followed by digits is not part of it). Where doubles are evaluated as
// doubles (numbers/platform.h), the scan gives the value of a number without an exponent of up to
// 19 digits whose integer, the point left out, is at most 2^53, and where 128-bit integers are at
// hand, of any such number of up to 38 digits with up to 27 decimals.
class DecimalScan {
 public:
  // Reads on through the text at `first`, of which the bytes up to `end` are at hand (those read
  // by earlier calls still there, the same, and not read again). True once the number's end is
  // decided (a call after that, with the same bytes, decides the same); false when it may go on
  // past `end`. With `last`, the text ends at `end`.
  bool scan(const char* first, const char* end, bool last);
  // Makes the scan start again, for the next number.
  void restart() { part_ = Part::kSign; }
  // Once decided: the number's length, 0 where none starts at `first`.
  std::size_t length() const { return length_; }
  // Once decided, for a number: its value, or NaN where decimalValue() must read it.
  double value() const { return value_; }

 private:
  // Where the scan stands: before the sign, in the digits before the point, in those after it,
  // after the exponent letter, after its sign, in its digits.
  enum class Part : unsigned char {
    kSign,
    kIntegral,
    kFraction,
    kLetter,
    kExponentSign,
    kExponent
  };

  // scan(), from the start or from where it waited.
  template <bool fresh>
  bool scanFrom(const char* first, const char* end, bool last);

  // Where a scan that waited goes on from, and what it had read, set by the wait before a call
  // goes on with them: the digits before the exponent, their count and how many follow the point
  // (m wraps past 19 digits and is not used then).
  Part part_ = Part::kSign;
  std::size_t scanned_{};
  std::size_t digits_{};
  std::size_t decimals_{};
  std::uint64_t m_{};
  // Set by the decision.
  std::size_t length_{};
  double value_{};
};

// The value of the text [first, last), a number as DecimalScan finds it. Fails, leaving `x`
// unchanged, when the value is out of the double's range: overflow, or a nonzero value that rounds
// to zero.
bool decimalValue(const char* first, const char* last, double& x);

}  // namespace konverter
