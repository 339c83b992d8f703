#pragma once

namespace konverter {

// Fixed notation with two decimals for every double, from the C or C++ library: fixedTwo's text
// where its own integer arithmetic does not reach. Needs kNumberRoom.
char* libraryFixedTwo(char* first, double x);

}  // namespace konverter
