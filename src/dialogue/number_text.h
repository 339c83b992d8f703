#pragma once

#include <optional>
#include <string_view>

namespace konverter {

// Fast, exact conversions for the common cases of the dialogue's numbers; each answers nothing
// where it does not apply, and the caller falls back to the C library (strtod, snprintf), whose
// results these match bit for bit and byte for byte.

// The double nearest the decimal `text` ([+-] digits [. digits] [e [+-] digits], at least one
// digit), when its significant digits fit 2^53 and its power of ten is within 10^±22: then one
// correctly rounded division or multiplication gives the exact answer.
std::optional<double> quickDecimal(std::string_view text);

// Writes x with exactly two decimals, rounded half to even on its exact binary value, into
// `out` (at least 24 bytes) and returns the length, when |x| < 2^53; otherwise returns 0.
int quickFixed2(double x, char* out);

}  // namespace konverter
