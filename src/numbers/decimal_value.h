#pragma once

#include <cstddef>

namespace konverter {

// The values of decimal number texts, exact (the nearest double, halfway to even) on every
// platform and under every locale: '.' is the point.

// Scans the number at `first`, of the form [+-] (digits [. [digits]] | . digits), when it ends
// before `end` and no exponent letter follows it: returns its length, and sets `value` to its
// value and `exact` where that takes one exact division. Returns 0 otherwise (no number there,
// or one that may go on past `end` or have an exponent), and then changes nothing.
std::size_t scanDecimal(const char* first, const char* end, double& value, bool& exact);

// The value of the text [first, last), of the form
//   [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits].
// Fails, leaving `x` unchanged, when the value is out of the double's range:
// overflow, or a nonzero value that rounds to zero.
bool decimalValue(const char* first, const char* last, double& x);

}  // namespace konverter
