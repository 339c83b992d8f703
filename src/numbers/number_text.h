#pragma once

#include <cstddef>

namespace konverter {

// The texts of numbers, the same bytes on every platform and under every locale. Each writes at
// `first` and returns the end of what it wrote.

// Room for any double's text in either notation (309 integer digits and two decimals in fixed),
// and for fixedTwoProduct's (19 digits more at most).
constexpr std::size_t kNumberRoom = 400;

// Fixed notation with two decimals and every integer digit, a halfway value rounded to even on
// the exact binary value, a negative value that rounds to zero written -0.00: the text of
// std::to_chars(first, last, x, std::chars_format::fixed, 2). Needs kNumberRoom.
char* fixedTwo(char* first, double x);

// The largest factor fixedTwoProduct takes is 2^kMaxProductLog2.
inline constexpr int kMaxProductLog2 = 60;

// fixedTwo's text of the exact product x * factor, for a factor that is a power of two up to
// 2^kMaxProductLog2: past the range of a double the product is still written exactly, not as inf.
// Needs kNumberRoom.
char* fixedTwoProduct(char* first, double x, double factor);

// General notation with six significant digits: the text of
// std::to_chars(first, last, x, std::chars_format::general, 6). Needs kNumberRoom.
char* generalSix(char* first, double x);

}  // namespace konverter
