#pragma once

#include <cstddef>

namespace konverter {

// The values of decimal number texts, exact (the nearest double, halfway to even) on every
// platform and under every locale: '.' is the point.

// What scanDecimal() found: the number's length, 0 when it decided nothing, and its value, or NaN
// where the value takes decimalValue().
struct ScannedDecimal {
  std::size_t length;
  double value;
};

// Scans the number at `first`, of the form [+-] (digits [. [digits]] | . digits), when it ends
// before `end` and no exponent letter follows it: its length and its value, for up to 19 digits
// and, on 64-bit platforms, up to 38 with up to 27 decimals (NaN for the others). Length 0
// otherwise: no number there, or one that may go on past `end` or have an exponent.
ScannedDecimal scanDecimal(const char* first, const char* end);

// The value of the text [first, last), of the form
//   [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits].
// Fails, leaving `x` unchanged, when the value is out of the double's range:
// overflow, or a nonzero value that rounds to zero.
bool decimalValue(const char* first, const char* last, double& x);

}  // namespace konverter
